#include "text/s_separa.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "ground/sjis.h"
#include "text/fatal_error.h"
#include "text/s_separa_scan.h"

namespace korva {
namespace {

// True when the character c (one or two bytes) is one of the characters of
// delims, taken whole.
bool IsDelimiter(std::string_view c, std::string_view delims) {
  for (std::size_t pos = 0; pos < delims.size();) {
    std::size_t width = CharWidthAt(delims, pos);
    if (delims.substr(pos, width) == c) return true;
    pos += width;
  }
  return false;
}

}  // namespace

int S_SEPARA(std::span<TextLine> list, const TextLine& s, const TextLine& delims) {
  if (s.empty()) return 0;
  std::size_t field = 1;
  std::size_t run = 0;  // where the bytes of the current field start
  // The bytes of a field stand together in s, so they are appended at once.
  auto close_field = [&](std::size_t end) {
    if (field >= list.size() || end == run) return;
    TextLine& slot = list[field];
    // Raised here, so the report names this module as the failing one.
    if (slot.size() + (end - run) > kMaxTextLine) Fail(err::kIllegalArgument);
    slot.append(s, run, end - run);
  };
  if (delims.size() == 1 && !IsLeadByte(static_cast<unsigned char>(delims[0]))) {
    // One single-byte delimiter, as in the header lines: the field scan.
    const separa::SplitEnd end = separa::Split(s, delims[0], MaskSeparaBlock, [&](std::size_t at, bool) {
      close_field(at);
      ++field;
      run = at + 1;
      return true;
    });
    close_field(end.end);
    return static_cast<int>(field);
  }
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t width = CharWidthAt(s, pos);
    // A lead byte with nothing after it is not a character: it is dropped.
    if (width == 1 && IsLeadByte(static_cast<unsigned char>(s[pos]))) break;
    if (IsDelimiter(std::string_view(s.data() + pos, width), delims)) {
      close_field(pos);
      ++field;
      run = pos + width;
    }
    pos += width;
  }
  close_field(pos);
  return static_cast<int>(field);
}

SeparaField S_SEPARAByWords(std::string_view s, char delimiter, int field) {
  return separa::FieldAt(s, delimiter, field, separa::AnyStep, separa::StepByWords,
                         [](std::string_view line, char at, int number) {
                           return separa::FieldBySteps(line, at, number, separa::StepByWords);
                         });
}

SeparaBlock MaskSeparaBlockByWords(const char* bytes, std::size_t size, char delimiter) {
  return separa::StepByWords(bytes, size, delimiter);
}

}  // namespace korva
