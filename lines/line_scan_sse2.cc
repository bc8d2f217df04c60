// The x86-64 version of lines/line_scan.h's SkipAscii: SSE2, which every
// x86-64 has.
#include <immintrin.h>

#include "lines/line_scan.h"

namespace korva {

std::size_t SkipAscii(const char* bytes, std::size_t size) {
  std::size_t at = 0;
  for (; size - at >= 16; at += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    if (const int high = _mm_movemask_epi8(chunk)) return at + static_cast<std::size_t>(__builtin_ctz(high));
  }
  return at + SkipAsciiByWords(bytes + at, size - at);
}

}  // namespace korva
