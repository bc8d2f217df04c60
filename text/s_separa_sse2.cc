// The x86-64 version of the field scan's step (text/s_separa.h): two
// 16-byte loads of SSE2, which every x86-64 has.
#include <emmintrin.h>

#include <cstdint>

#include "text/s_separa.h"
#include "text/s_separa_scan.h"

namespace korva {
namespace {

constexpr std::uintptr_t kPageSize = 4096;

// Whether the 32 bytes from `bytes` reach into the next page.
bool StepCrossesPage(const char* bytes) {
  return (reinterpret_cast<std::uintptr_t>(bytes) & (kPageSize - 1)) > kPageSize - kSeparaBlock;
}

// The step from two loads of 16 bytes. Fewer than 32 bytes are loaded
// with what follows them (a line in the line buffer: its CR LF and the
// next line) when the load stays within their page, where it cannot
// fault, and the bits of the bytes past them are dropped: those bytes are
// read but never used, no fault for the address checker to report.
__attribute__((no_sanitize("address"))) inline SeparaBlock MaskLoaded(const char* bytes,
                                                                      std::size_t size,
                                                                      char delimiter) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16));
  const __m128i wanted = _mm_set1_epi8(delimiter);
  const auto mask = [](__m128i bits) { return static_cast<std::uint32_t>(_mm_movemask_epi8(bits)); };
  SeparaBlock block{mask(_mm_cmpeq_epi8(low, wanted)) | mask(_mm_cmpeq_epi8(high, wanted)) << 16,
                    mask(low) | mask(high) << 16};
  if (size < kSeparaBlock) {
    const std::uint32_t there = (1u << size) - 1;
    block.delimiters &= there;
    block.high &= there;
  }
  return block;
}

// Out of line: the rare short step at a page's end keeps its stack and
// registers to itself.
[[gnu::noinline]] SeparaBlock StepAtPageEnd(const char* bytes, std::size_t size, char delimiter) {
  return separa::StepByWords(bytes, size, delimiter);
}

// Whether the step for bytes[0, min(size, 32)) loads them at once.
inline bool Loadable(const char* bytes, std::size_t size) {
  return size >= kSeparaBlock || !StepCrossesPage(bytes);
}

inline SeparaBlock Step(const char* bytes, std::size_t size, char delimiter) {
  if (!Loadable(bytes, size)) return StepAtPageEnd(bytes, size, delimiter);
  return MaskLoaded(bytes, size, delimiter);
}

// The steps after a first step that did not hold the field, out of line,
// so that the first one needs few registers.
[[gnu::noinline]] SeparaField FieldBySteps(std::string_view s, char delimiter, int field) {
  return separa::FieldBySteps(s, delimiter, field, Step);
}

}  // namespace

SeparaBlock MaskSeparaBlock(const char* bytes, std::size_t size, char delimiter) {
  return Step(bytes, size, delimiter);
}

SeparaField S_SEPARA(std::string_view s, char delimiter, int field) {
  return separa::FieldAt(s, delimiter, field, Loadable, MaskLoaded, FieldBySteps);
}

}  // namespace korva
