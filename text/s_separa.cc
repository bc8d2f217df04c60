#include "text/s_separa.h"

#include <cstddef>
#include <string_view>

#include "text/fatal_error.h"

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
  for (std::size_t pos = 0; pos < s.size();) {
    std::size_t width = CharWidthAt(s, pos);
    // A lead byte with nothing after it is not a character: it is dropped.
    if (width == 1 && IsLeadByte(static_cast<unsigned char>(s[pos]))) break;
    std::string_view c(s.data() + pos, width);
    if (IsDelimiter(c, delims)) {
      ++field;
    } else if (field < list.size()) {
      TextLine& slot = list[field];
      // Raised here, so the report names this module as the failing one.
      if (slot.size() + width > kMaxTextLine) Fail(err::kIllegalArgument);
      slot.append(c);
    }
    pos += width;
  }
  return static_cast<int>(field);
}

}  // namespace korva
