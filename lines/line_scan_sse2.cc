// The x86-64 version of lines/line_scan.h: SSE2, which every x86-64 has,
// and AVX2 where the processor has it (checked at each call, which comes
// once per buffer read).
#include <immintrin.h>

#include "lines/line_scan.h"

namespace korva {
namespace {

// A bit per byte of the 16 at `at`, set for those up to 0x1A: the bytes
// that the unsigned minimum with 0x1A leaves as they are.
inline std::uint64_t Mask16(const char* at) {
  const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(chunk, _mm_set1_epi8(kHighestLineByte)), chunk);
  return static_cast<std::uint32_t>(_mm_movemask_epi8(low));
}

// A bit per byte of the 32 at `at`, as Mask16 does.
__attribute__((target("avx2"))) inline std::uint64_t Mask32(const char* at) {
  const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i low = _mm256_cmpeq_epi8(_mm256_min_epu8(chunk, _mm256_set1_epi8(kHighestLineByte)), chunk);
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(low));
}

// The whole blocks of bytes[0, size) at 32 bytes a step; how many. The
// count is taken first, so that the loop tests one register.
__attribute__((target("avx2"))) std::size_t MaskWholeBlocksAvx2(const char* bytes, std::size_t size,
                                                                std::uint64_t* masks) {
  const std::size_t blocks = size / kScanBlock;
  std::size_t block = 0;
  // Two blocks a step: the loop's own count and test are shared.
  for (; block + 2 <= blocks; block += 2) {
    const char* at = bytes + block * kScanBlock;
    masks[block] = Mask32(at) | Mask32(at + 32) << 32;
    masks[block + 1] = Mask32(at + 64) | Mask32(at + 96) << 32;
  }
  if (block < blocks) {
    const char* at = bytes + block * kScanBlock;
    masks[block] = Mask32(at) | Mask32(at + 32) << 32;
  }
  return blocks;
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

}  // namespace

void MaskLineBytes(const char* bytes, std::size_t size, std::uint64_t* masks) {
  if (!__builtin_cpu_supports("avx2")) {
    MaskLineBytesBaseline(bytes, size, masks);
    return;
  }
  MaskLastBlock(bytes, size, MaskWholeBlocksAvx2(bytes, size, masks), masks);
}

std::size_t SkipAscii(const char* bytes, std::size_t size) {
  std::size_t at = 0;
  for (; size - at >= 16; at += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    if (const int high = _mm_movemask_epi8(chunk)) return at + static_cast<std::size_t>(__builtin_ctz(high));
  }
  return at + SkipAsciiByWords(bytes + at, size - at);
}

void MaskLineBytesBaseline(const char* bytes, std::size_t size, std::uint64_t* masks) {
  MaskLastBlock(bytes, size, MaskWholeBlocksSse2(bytes, size, masks), masks);
}

}  // namespace korva
