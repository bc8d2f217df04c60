// The x86-64 version of lines/line_scan.h: SSE2, which every x86-64 has,
// and AVX2 or AVX-512 where the processor has them (checked at each call,
// which comes once per buffer read).
#include <immintrin.h>

#include "lines/line_scan.h"

namespace korva {
namespace {

// A bit per byte of the 16 at `at`, set for those up to 0x1A: 0x9A less
// the byte, saturating at 0, has its high bit set for exactly those.
constexpr char kHighBitAbove = static_cast<char>(0x80 + kHighestLineByte);

inline std::uint64_t Mask16(const char* at) {
  const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_subs_epu8(_mm_set1_epi8(kHighBitAbove), chunk)));
}

// The same for the 32 at `at`: one operation on the bytes as they are
// loaded.
__attribute__((target("avx2"))) inline std::uint64_t Mask32(const char* at) {
  const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_subs_epu8(_mm256_set1_epi8(kHighBitAbove), chunk)));
}

__attribute__((target("avx2"))) inline std::uint64_t Mask64Avx2(const char* at) {
  return Mask32(at) | Mask32(at + 32) << 32;
}

// The whole blocks of bytes[0, size), each masked by MaskBlock; how
// many. The count is taken first, so that the loop tests one register, and
// four blocks go a step, so that they share the loop's count and test.
// Inlined into each caller, which is built for MaskBlock's instructions.
template <std::uint64_t (*MaskBlock)(const char*)>
[[gnu::always_inline]] inline std::size_t MaskWholeBlocks(const char* bytes, std::size_t size,
                                                          std::uint64_t* masks) {
  const std::size_t blocks = size / kScanBlock;
  std::size_t block = 0;
  for (; block + 4 <= blocks; block += 4) {
    const char* at = bytes + block * kScanBlock;
    masks[block] = MaskBlock(at);
    masks[block + 1] = MaskBlock(at + 64);
    masks[block + 2] = MaskBlock(at + 128);
    masks[block + 3] = MaskBlock(at + 192);
  }
  for (; block < blocks; ++block) masks[block] = MaskBlock(bytes + block * kScanBlock);
  return blocks;
}

__attribute__((target("avx2"))) std::size_t MaskWholeBlocksAvx2(const char* bytes, std::size_t size,
                                                                std::uint64_t* masks) {
  return MaskWholeBlocks<Mask64Avx2>(bytes, size, masks);
}

// One comparison gives a block's mask.
__attribute__((target("avx512f,avx512bw"))) inline std::uint64_t Mask64Avx512(const char* at) {
  const __m512i chunk = _mm512_loadu_si512(at);
  return _mm512_cmple_epu8_mask(chunk, _mm512_set1_epi8(kHighestLineByte));
}

__attribute__((target("avx512f,avx512bw"))) std::size_t MaskWholeBlocksAvx512(const char* bytes, std::size_t size,
                                                                            std::uint64_t* masks) {
  return MaskWholeBlocks<Mask64Avx512>(bytes, size, masks);
}

// The same at 16 bytes a step.
std::size_t MaskWholeBlocksSse2(const char* bytes, std::size_t size, std::uint64_t* masks) {
  const std::size_t blocks = size / kScanBlock;
  for (std::size_t block = 0; block < blocks; ++block) {
    const char* at = bytes + block * kScanBlock;
    masks[block] = Mask16(at) | Mask16(at + 16) << 16 | Mask16(at + 32) << 32 | Mask16(at + 48) << 48;
  }
  return blocks;
}

// A last, shorter block a word at a time, so that no load reaches past
// `size`.
void MaskLastBlock(const char* bytes, std::size_t size, std::size_t block, std::uint64_t* masks) {
  const std::size_t done = block * kScanBlock;
  if (done < size) MaskLineBytesByWords(bytes + done, size - done, masks + block);
}

void MaskLineBytesAvx2(const char* bytes, std::size_t size, std::uint64_t* masks) {
  MaskLastBlock(bytes, size, MaskWholeBlocksAvx2(bytes, size, masks), masks);
}

void MaskLineBytesAvx512(const char* bytes, std::size_t size, std::uint64_t* masks) {
  MaskLastBlock(bytes, size, MaskWholeBlocksAvx512(bytes, size, masks), masks);
}

void MaskLineBytesSse2(const char* bytes, std::size_t size, std::uint64_t* masks) {
  MaskLastBlock(bytes, size, MaskWholeBlocksSse2(bytes, size, masks), masks);
}

bool HasAvx512() { return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"); }

}  // namespace

void MaskLineBytes(const char* bytes, std::size_t size, std::uint64_t* masks) {
  if (HasAvx512()) {
    MaskLineBytesAvx512(bytes, size, masks);
  } else if (__builtin_cpu_supports("avx2")) {
    MaskLineBytesAvx2(bytes, size, masks);
  } else {
    MaskLineBytesSse2(bytes, size, masks);
  }
}

std::vector<MaskLineBytesVersion> MaskLineBytesVersions() {
  std::vector<MaskLineBytesVersion> versions = {MaskLineBytesSse2};
  if (__builtin_cpu_supports("avx2")) versions.push_back(MaskLineBytesAvx2);
  if (HasAvx512()) versions.push_back(MaskLineBytesAvx512);
  return versions;
}

std::size_t SkipAscii(const char* bytes, std::size_t size) {
  std::size_t at = 0;
  for (; size - at >= 16; at += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    if (const int high = _mm_movemask_epi8(chunk)) return at + static_cast<std::size_t>(__builtin_ctz(high));
  }
  return at + SkipAsciiByWords(bytes + at, size - at);
}

}  // namespace korva
