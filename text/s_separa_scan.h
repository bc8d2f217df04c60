// The split of a line at a single-byte delimiter that S_SEPARA makes,
// as templates of the step that masks the delimiters and the high bytes
// of 32 bytes (text/s_separa.h): S_SEPARA's sources build it with the
// step their build has inline, and the reference with its own.
#ifndef KORVA_TEXT_S_SEPARA_SCAN_H_
#define KORVA_TEXT_S_SEPARA_SCAN_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ground/byte_words.h"
#include "ground/sjis.h"
#include "text/separa_field.h"

namespace korva::separa {

// MaskSeparaBlockByWords, inline.
inline SeparaBlock StepByWords(const char* bytes, std::size_t size, char delimiter) {
  const std::size_t count = std::min(size, kSeparaBlock);
  const auto wanted = static_cast<unsigned char>(delimiter);
  SeparaBlock block;
  std::size_t at = 0;
  for (; at + 8 <= count; at += 8) {
    const std::uint64_t word = LoadWord(bytes + at);
    block.high |= GatherHighBits(HighBytes(word)) << at;
    block.delimiters |= GatherHighBits(BytesEqual(word, wanted)) << at;
  }
  for (; at < count; ++at) {
    const auto c = static_cast<unsigned char>(bytes[at]);
    if (c > 0x7F) block.high |= 1u << at;
    if (c == wanted) block.delimiters |= 1u << at;
  }
  return block;
}

// The bytes of `s` from `start` up to `end` as a field.
inline SeparaField FieldOf(std::string_view s, std::size_t start, std::size_t end, bool ascii) {
  return SeparaField{s.data() + start, static_cast<std::uint32_t>(end - start), ascii};
}

// Where the split of a line stopped: the end of its last field (the line's
// end, or a lead byte that ends it), whether that field is ASCII, and
// whether the caller asked to stop at a delimiter.
struct SplitEnd {
  std::size_t end = 0;
  bool ascii = true;
  bool stopped = false;
};

// The bits of a step before its first high byte; all when it has none.
constexpr std::uint32_t AsciiBits(std::uint32_t high) { return (high & (0u - high)) - 1; }

// Calls on_delimiter(at, ascii) for each delimiter of `s` from `pos` (a
// character's start) on, until it returns false, walking the line
// character by character; `ascii` tells whether the field the delimiter
// ends is all below 0x80, the bytes before `pos` counted as ASCII.
template <typename OnDelimiter>
inline SplitEnd SplitByCharacters(std::string_view s, std::size_t pos, char delimiter,
                                  OnDelimiter&& on_delimiter) {
  bool ascii = true;
  while (pos < s.size()) {
    const auto c = static_cast<unsigned char>(s[pos]);
    if (c > 0x7F) ascii = false;
    if (IsLeadByte(c)) {
      if (pos + 1 == s.size()) break;  // a lone lead byte is dropped
      pos += 2;
      continue;
    }
    if (c == static_cast<unsigned char>(delimiter)) {
      if (!on_delimiter(pos, ascii)) return SplitEnd{pos, ascii, true};
      ascii = true;
    }
    ++pos;
  }
  return SplitEnd{pos, ascii, false};
}

// The same from the line's start, for a single-byte `delimiter` that leads
// no character. While the bytes are ASCII no lead byte can take a
// delimiter for its second byte, so the delimiters of a whole step are
// taken at once; from the first byte above 0x7F on the line is walked
// character by character.
template <typename Mask, typename OnDelimiter>
inline SplitEnd Split(std::string_view s, char delimiter, const Mask& mask,
                      OnDelimiter&& on_delimiter) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    const SeparaBlock block = mask(s.data() + pos, s.size() - pos, delimiter);
    for (std::uint32_t found = block.delimiters & AsciiBits(block.high); found != 0;
         found &= found - 1) {
      const std::size_t at = pos + static_cast<std::size_t>(std::countr_zero(found));
      if (!on_delimiter(at, true)) return SplitEnd{at, true, true};
    }
    if (block.high != 0) {
      pos += static_cast<std::size_t>(std::countr_zero(block.high));
      break;
    }
    pos += std::min(kSeparaBlock, s.size() - pos);
  }
  return SplitByCharacters(s, pos, delimiter, on_delimiter);
}

// Field `field` of `s`, its search come to a byte above 0x7F at `pos`
// inside field `at`, which starts at `start`. Out of line: a header rarely
// has one before its destination.
[[gnu::noinline]] inline SeparaField FieldByCharacters(std::string_view s, char delimiter,
                                                       int field, int at, std::size_t start,
                                                       std::size_t pos) {
  SeparaField found;
  const SplitEnd end = SplitByCharacters(s, pos, delimiter, [&](std::size_t delimiter_at, bool ascii) {
    if (at == field) {
      found = FieldOf(s, start, delimiter_at, ascii);
      return false;
    }
    ++at;
    start = delimiter_at + 1;
    return true;
  });
  if (end.stopped) return found;
  return at == field ? FieldOf(s, start, end.end, end.ascii)
                     : SeparaField{};
}

// Field `field` of `s` as Split finds it, the delimiters of a step
// counted off at once; only the line up to the field is looked at. The
// steps start at `pos`: the line's start, or the end of a step of ASCII
// with no delimiter from the line's start.
template <typename Mask>
inline SeparaField FieldBySteps(std::string_view s, char delimiter, int field, const Mask& mask,
                                std::size_t pos = 0) {
  std::size_t start = 0;  // of field `at`
  int at = 1;
  while (pos < s.size()) {
    const SeparaBlock block = mask(s.data() + pos, s.size() - pos, delimiter);
    for (std::uint32_t found = block.delimiters & AsciiBits(block.high); found != 0;
         found &= found - 1) {
      const std::size_t end = pos + static_cast<std::size_t>(std::countr_zero(found));
      if (at == field) return FieldOf(s, start, end, true);
      ++at;
      start = end + 1;
    }
    if (block.high != 0) {
      return FieldByCharacters(s, delimiter, field, at, start,
                               pos + static_cast<std::size_t>(std::countr_zero(block.high)));
    }
    pos += std::min(kSeparaBlock, s.size() - pos);
  }
  return at == field ? FieldOf(s, start, s.size(), true)
                     : SeparaField{};
}

// The place of the lowest bit of a step's bits that are not all 0.
inline std::size_t LowestBit(std::uint32_t bits) { return static_cast<unsigned>(std::countr_zero(bits)); }

// What the line's first step tells of a field.
enum class StepField { kFound, kMissing, kUndecided };

// Field `field` of `s` as the step `block` of its first kWidth bytes (16
// or 32) tells it: found when the field lies within the step, before any
// byte above 0x7F, so that its bounds and its ASCII test come from that
// one step (into `found`); missing when the whole line is in the step,
// all ASCII, with too few fields. `block` may hold bits for bytes past a
// shorter line: they are dropped, and the line's end is taken for a
// delimiter, so that its last field ends like any other. The delimiters
// before the field are dropped from the mask, and the two lowest left
// bound it.
template <std::size_t kWidth>
[[gnu::always_inline]] inline StepField FieldInStep(std::string_view s, int field, SeparaBlock block,
                                                    SeparaField& found) {
  std::uint32_t delimiters = block.delimiters;
  std::uint32_t end = 0;  // bit s.size() for a line shorter than the step
  if (s.size() < kWidth) {
    end = 1u << s.size();
    delimiters = (delimiters & (end - 1)) | end;
  }
  // The bits up to the first byte above 0x7F, that one included (it may be
  // the delimiter): the bytes before it are ASCII, so that no lead byte
  // takes a delimiter for its second byte.
  const std::uint32_t ascii = block.high ^ (block.high - 1);
  std::uint32_t bounds = delimiters & ascii;
  if (field <= 1) {
    if (field < 1) return StepField::kMissing;
    if (bounds == 0) return StepField::kUndecided;
    found = FieldOf(s, 0, LowestBit(bounds), true);
    return StepField::kFound;
  }
  // The delimiter before the field is the lowest left; a header's fields
  // 2 and 4 take no loop.
  if (field > 2) {
    bounds &= bounds - 1;
    if (field > 3) {
      bounds &= bounds - 1;
      for (int dropped = 4; dropped < field; ++dropped) bounds &= bounds - 1;
    }
  }
  const std::uint32_t after = bounds & (bounds - 1);
  if (after != 0) {
    found = FieldOf(s, LowestBit(bounds) + 1, LowestBit(after), true);
    return StepField::kFound;
  }
  return (end & ascii) != 0 ? StepField::kMissing : StepField::kUndecided;
}

// FieldBySteps, with a header's usual case first: the field lies within
// the line's first step (FieldInStep). That step is taken only where
// `can_mask` allows it at once; any other case takes the steps from the
// start, out of line and as the last call, so that the first step needs
// no registers kept. The build's S_SEPARA without vectors.
template <typename CanMask, typename Mask, typename Steps>
[[gnu::always_inline]] inline SeparaField FieldByFirstStep(std::string_view s, char delimiter, int field,
                                                           const CanMask& can_mask, const Mask& mask,
                                                           const Steps& steps) {
  if (!s.empty() && can_mask(s.data(), s.size())) {
    SeparaField found;
    switch (FieldInStep<kSeparaBlock>(s, field, mask(s.data(), s.size(), delimiter), found)) {
      case StepField::kFound:
        return found;
      case StepField::kMissing:
        return SeparaField{};
      case StepField::kUndecided:
        break;
    }
  }
  return steps(s, delimiter, field);
}

// FieldBySteps, with a header's usual case first: the field ends within
// the line's first step, before any byte above 0x7F, so that its bounds
// and its ASCII test come from that one step: the delimiters before it
// are dropped from the mask, and the two lowest left bound it. That step
// is taken only where `can_mask` allows it at once (no step at a page's
// end, say); any other case takes the steps from the start, out of line
// and as the last call, so that the first step needs no registers kept.
// The reference's form (S_SEPARAByWords), apart from FieldInStep's.
template <typename CanMask, typename Mask, typename Steps>
[[gnu::always_inline]] inline SeparaField FieldAt(std::string_view s, char delimiter, int field,
                                                  const CanMask& can_mask, const Mask& mask,
                                                  const Steps& steps) {
  if (!s.empty() && can_mask(s.data(), s.size())) {
    const SeparaBlock block = mask(s.data(), s.size(), delimiter);
    std::uint32_t found = block.delimiters & AsciiBits(block.high);
    if (field == 1) {
      if (found != 0) return FieldOf(s, 0, static_cast<std::size_t>(std::countr_zero(found)), true);
    } else if (field > 1) {  // below 1 there is no field: the steps find it missing
      for (int dropped = 2; dropped < field; ++dropped) found &= found - 1;
      // The delimiters before and after the field, when there are both.
      const std::uint32_t after = found & (found - 1);
      if (after != 0) {
        return FieldOf(s, static_cast<std::size_t>(std::countr_zero(found)) + 1,
                       static_cast<std::size_t>(std::countr_zero(after)), true);
      }
    }
  }
  return steps(s, delimiter, field);
}

// Every step can be taken where the line is: steps of words read only
// the bytes there are.
inline bool AnyStep(const char*, std::size_t) { return true; }

}  // namespace korva::separa

#endif  // KORVA_TEXT_S_SEPARA_SCAN_H_
