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
// counted off at once; only the line up to the field is looked at.
template <typename Mask>
inline SeparaField FieldBySteps(std::string_view s, char delimiter, int field, const Mask& mask) {
  std::size_t pos = 0;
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

// FieldBySteps, with a header's usual case first: the field ends within
// the line's first step, before any byte above 0x7F, so that its bounds
// and its ASCII test come from that one step: the delimiters before it
// are dropped from the mask, and the two lowest left bound it. That step
// is taken only where `can_mask` allows it at once (no step at a page's
// end, say); any other case takes the steps from the start, out of line
// and as the last call, so that the first step needs no registers kept.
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
