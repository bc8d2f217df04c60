/*
 * Skips blanks, cuts, then upper-cases a copy of what is left.
 */
#include "text/command_tail.h"

namespace korva {

TextLine CommandTail(std::string_view parameters) {
  std::size_t start = parameters.find_first_not_of(' ');
  if (start == std::string_view::npos) return TextLine();
  std::string_view tail = parameters.substr(start);
  // The length 2 keeps the NUL in the set; with neither byte found, npos keeps the whole tail.
  tail = tail.substr(0, tail.find_first_of(std::string_view("\r\0", 2)));
  TextLine upper(tail);
  UpperCaseAsciiLetters(upper);
  return upper;
}

}  // namespace korva
