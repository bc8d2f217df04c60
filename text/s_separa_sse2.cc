// The x86-64 version of the field scan's step (text/s_separa.h): two
// 16-byte loads of SSE2, which every x86-64 has, or one for half a step.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "text/s_separa.h"
#include "text/s_separa_scan.h"

namespace korva {
namespace {

constexpr std::uintptr_t kPageSize = 4096;
constexpr std::size_t kHalfStep = 16;

// Whether the kBytes bytes from `bytes` reach into the next page.
template <std::size_t kBytes>
bool CrossesPage(const char* bytes) {
  return (reinterpret_cast<std::uintptr_t>(bytes) & (kPageSize - 1)) > kPageSize - kBytes;
}

// Whether the step for bytes[0, min(size, kBytes)) loads them at once.
template <std::size_t kBytes>
bool Loadable(const char* bytes, std::size_t size) {
  return size >= kBytes || !CrossesPage<kBytes>(bytes);
}

// The step for bytes[0, min(size, kBytes)), kBytes 16 or 32, from loads
// of 16 bytes. Fewer bytes are loaded with what follows them (a line in
// the line buffer: its CR LF and the next line) when the load stays
// within their page, where it cannot fault, and the bits of the bytes
// past them are dropped: those bytes are read but never used, no fault
// for the address checker to report.
template <std::size_t kBytes>
__attribute__((no_sanitize("address"))) inline SeparaBlock MaskLoaded(const char* bytes,
                                                                      std::size_t size,
                                                                      char delimiter) {
  const __m128i wanted = _mm_set1_epi8(delimiter);
  const auto mask = [](__m128i bits) { return static_cast<std::uint32_t>(_mm_movemask_epi8(bits)); };
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  SeparaBlock block{mask(_mm_cmpeq_epi8(low, wanted)), mask(low)};
  if constexpr (kBytes == kSeparaBlock) {
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + kHalfStep));
    block.delimiters |= mask(_mm_cmpeq_epi8(high, wanted)) << kHalfStep;
    block.high |= mask(high) << kHalfStep;
  }
  if (size < kBytes) {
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

inline SeparaBlock Step(const char* bytes, std::size_t size, char delimiter) {
  if (!Loadable<kSeparaBlock>(bytes, size)) return StepAtPageEnd(bytes, size, delimiter);
  return MaskLoaded<kSeparaBlock>(bytes, size, delimiter);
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

// A header's field most often ends within the line's first 16 bytes:
// that half step is tried first, then the whole step.
SeparaField S_SEPARA(std::string_view s, char delimiter, int field) {
  const auto whole_step = [](std::string_view line, char at, int number) {
    return separa::FieldAt(line, at, number, Loadable<kSeparaBlock>, MaskLoaded<kSeparaBlock>,
                           FieldBySteps);
  };
  return separa::FieldAt(s, delimiter, field, Loadable<kHalfStep>, MaskLoaded<kHalfStep>, whole_step);
}

}  // namespace korva
