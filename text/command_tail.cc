/*
 * Cuts the program's parameters by fixed byte positions, not at blanks: CommandTail makes the
 * text, and the other functions test or slice what it returned, giving views that must not outlive
 * it.
 */
#include "text/command_tail.h"

namespace korva {
namespace {

constexpr std::size_t kCapacityBytes = 2;
// 0-based: the capacity, then the one byte between them.
constexpr std::size_t kFileArgumentAt = kCapacityBytes + 1;

}  // namespace

TextLine CommandTail(std::string_view parameters) {
  std::size_t start = parameters.find_first_not_of(' ');
  if (start == std::string_view::npos) return TextLine();
  std::string_view tail = parameters.substr(start);
  // The length 2 keeps the NUL in the search set; a plain literal would end before it.
  tail = tail.substr(0, tail.find_first_of(std::string_view("\r\0", 2)));
  TextLine upper(tail);
  UpperCaseAsciiLetters(upper);
  return upper;
}

std::string_view CapacityPart(std::string_view tail) { return tail.substr(0, kCapacityBytes); }

bool HoldsFileArgument(std::string_view tail) { return tail.size() > kFileArgumentAt; }

std::string_view FileArgumentPart(std::string_view tail) {
  return HoldsFileArgument(tail) ? tail.substr(kFileArgumentAt) : std::string_view();
}

bool CapacityFillsItsPlace(std::string_view tail) {
  // "5 MAIL" fails below: its second byte is a blank.
  if (tail.size() < kFileArgumentAt) return true;
  return tail[kCapacityBytes - 1] != ' ' && tail[kCapacityBytes] == ' ';
}

}  // namespace korva
