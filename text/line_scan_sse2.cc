// The x86-64 version of text/line_scan.h.
#include <emmintrin.h>

#include "text/line_scan.h"

namespace korva {
namespace {

// A bit per byte of the 16 at `at`, set for the line bytes.
inline std::uint64_t Mask16(const char* at) {
  const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i found = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n'))),
      _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_setzero_si128()), _mm_cmpeq_epi8(chunk, _mm_set1_epi8(0x1A))));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(found));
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
