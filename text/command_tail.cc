#include "text/command_tail.h"

namespace korva {

TextLine CommandTail(std::string_view parameters) {
  std::size_t start = parameters.find_first_not_of(' ');
  if (start == std::string_view::npos) return TextLine();
  std::string_view tail = parameters.substr(start);
  tail = tail.substr(0, tail.find_first_of(std::string_view("\r\0", 2)));
  TextLine upper(tail);
  for (std::size_t pos = 0; pos < upper.size();) {
    std::size_t width = CharWidthAt(upper, pos);
    if (width == 1 && upper[pos] >= 'a' && upper[pos] <= 'z') upper[pos] = static_cast<char>(upper[pos] - 0x20);
    pos += width;
  }
  return upper;
}

}  // namespace korva
