// The x86-64 version of text/line_scan.h.
#include <emmintrin.h>

#include "text/line_scan.h"

namespace korva {
namespace {

// A bit per byte of the 16 at `at`, set for those up to 0x1A: the bytes
// that the unsigned minimum with 0x1A leaves as they are.
inline std::uint64_t Mask16(const char* at) {
  const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(chunk, _mm_set1_epi8(kHighestLineByte)), chunk);
  return static_cast<std::uint32_t>(_mm_movemask_epi8(low));
}

}  // namespace

// Whole blocks sixteen bytes at a time; a last, shorter block a word at a
// time, so that no load reaches past `size`.
void MaskLineBytes(const char* bytes, std::size_t size, std::uint64_t* masks) {
  std::size_t block = 0;
  for (; (block + 1) * kScanBlock <= size; ++block) {
    const char* at = bytes + block * kScanBlock;
    masks[block] = Mask16(at) | Mask16(at + 16) << 16 | Mask16(at + 32) << 32 | Mask16(at + 48) << 48;
  }
  const std::size_t done = block * kScanBlock;
  if (done < size) MaskLineBytesByWords(bytes + done, size - done, masks + block);
}

}  // namespace korva
