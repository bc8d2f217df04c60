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

// The bits of the 16 bytes from `bytes` as a step's. Fewer bytes are
// loaded with what follows them (a line in the line buffer: its CR LF
// and the next line) when the load stays within their page, where it
// cannot fault, and the caller drops the bits of the bytes past them:
// those bytes are read but never used, no fault for the address checker
// to report.
__attribute__((no_sanitize("address"))) inline SeparaBlock MaskHalf(const char* bytes, __m128i wanted) {
  const auto mask = [](__m128i bits) { return static_cast<std::uint32_t>(_mm_movemask_epi8(bits)); };
  const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  return SeparaBlock{mask(_mm_cmpeq_epi8(loaded, wanted)), mask(loaded)};
}

// A step of 32 bytes from two halves.
inline SeparaBlock Joined(SeparaBlock low, SeparaBlock high) {
  return SeparaBlock{low.delimiters | high.delimiters << kHalfStep, low.high | high.high << kHalfStep};
}

// The step for bytes[0, min(size, 32)).
inline SeparaBlock Step(const char* bytes, std::size_t size, char delimiter) {
  const __m128i wanted = _mm_set1_epi8(delimiter);
  SeparaBlock block = Joined(MaskHalf(bytes, wanted), MaskHalf(bytes + kHalfStep, wanted));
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

inline SeparaBlock AnyStep(const char* bytes, std::size_t size, char delimiter) {
  if (!Loadable<kSeparaBlock>(bytes, size)) return StepAtPageEnd(bytes, size, delimiter);
  return Step(bytes, size, delimiter);
}

// The steps after a first step that did not hold the field, out of line,
// so that the first one needs few registers.
[[gnu::noinline]] SeparaField FieldBySteps(std::string_view s, char delimiter, int field) {
  return separa::FieldBySteps(s, delimiter, field, AnyStep);
}

// What a step found, as S_SEPARA gives it, or nothing when it leaves the
// field undecided.
inline bool Decided(separa::StepField step, SeparaField& found) {
  if (step == separa::StepField::kMissing) found = SeparaField{};
  return step != separa::StepField::kUndecided;
}

// S_SEPARA past a half step that did not decide: the whole step, then the
// steps from the start. Inline only into the copies below, out of line
// of the half step, so that it keeps no registers; `wanted` is the
// delimiter in every byte.
[[gnu::always_inline]] inline SeparaField FieldPastHalfStep(std::string_view s, char delimiter,
                                                            __m128i wanted, int field) {
  if (s.size() >= kHalfStep && Loadable<kSeparaBlock>(s.data(), s.size())) {
    SeparaField found;
    const SeparaBlock whole = Joined(MaskHalf(s.data(), wanted), MaskHalf(s.data() + kHalfStep, wanted));
    if (Decided(separa::FieldInStep<kSeparaBlock>(s, field, whole, found), found)) return found;
    // A whole step of ASCII without a delimiter, the line going on past
    // it (a line that is no header, most often): the steps go on after
    // it, where a field past the first is bounded as in the first step.
    if ((whole.high | whole.delimiters) == 0) {
      const std::string_view rest = s.substr(kSeparaBlock);
      if (field > 1 && Loadable<kSeparaBlock>(rest.data(), rest.size())) {
        const SeparaBlock next =
            Joined(MaskHalf(rest.data(), wanted), MaskHalf(rest.data() + kHalfStep, wanted));
        if (Decided(separa::FieldInStep<kSeparaBlock>(rest, field, next, found), found)) return found;
      }
      return separa::FieldBySteps(s, delimiter, field, AnyStep, kSeparaBlock);
    }
  }
  return FieldBySteps(s, delimiter, field);
}
[[gnu::noinline]] SeparaField FieldPastHalfStep(std::string_view s, char delimiter, int field) {
  return FieldPastHalfStep(s, delimiter, _mm_set1_epi8(delimiter), field);
}
template <char kDelimiter, int kField>
[[gnu::noinline]] SeparaField FieldPastHalfStep(std::string_view s) {
  return FieldPastHalfStep(s, kDelimiter, _mm_set1_epi8(kDelimiter), kField);
}

// A header's field most often ends within the line's first 16 bytes:
// that half step is tried first, then the whole step (`past`). A line of
// the half step that it leaves undecided has a byte above 0x7F: the
// steps decide. Inline, so that a delimiter and a field known to the
// caller are folded in: `wanted` is the delimiter in every byte.
template <typename Past>
[[gnu::always_inline]] inline SeparaField FieldAt(std::string_view s, __m128i wanted, int field,
                                                  const Past& past) {
  SeparaField found;
  if (!s.empty() && Loadable<kHalfStep>(s.data(), s.size()) &&
      Decided(separa::FieldInStep<kHalfStep>(s, field, MaskHalf(s.data(), wanted), found), found)) {
    return found;
  }
  return past();
}

}  // namespace

SeparaBlock MaskSeparaBlock(const char* bytes, std::size_t size, char delimiter) {
  return AnyStep(bytes, size, delimiter);
}

SeparaField S_SEPARA(std::string_view s, char delimiter, int field) {
  return FieldAt(s, _mm_set1_epi8(delimiter), field,
                 [&] { return FieldPastHalfStep(s, delimiter, field); });
}

template <char kDelimiter, int kField>
SeparaField S_SEPARA(std::string_view s) {
  return FieldAt(s, _mm_set1_epi8(kDelimiter), kField,
                 [&] { return FieldPastHalfStep<kDelimiter, kField>(s); });
}
template SeparaField S_SEPARA<';', 2>(std::string_view s);
template SeparaField S_SEPARA<';', 4>(std::string_view s);

}  // namespace korva
