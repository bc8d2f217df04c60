// The program's parameters as one text, as a DOS command tail holds them,
// and where in it each part lies: the capacity in its first two bytes,
// the file argument from its fourth (the third, meant to be a blank, is
// never looked at).
#ifndef KORVA_TEXT_COMMAND_TAIL_H_
#define KORVA_TEXT_COMMAND_TAIL_H_

#include <cstddef>
#include <string_view>

#include "text/text_line.h"

namespace korva {

// Leading blanks (0x20 only) skipped, cut at the first CR or NUL, trailing
// blanks kept, ASCII a-z upper-cased except second bytes of double-byte
// characters.
TextLine CommandTail(std::string_view parameters);

// The capacity's bytes: the first two of the tail, fewer when it is
// shorter.
std::string_view CapacityPart(std::string_view tail);
// Whether the tail reaches its file argument: it has a fourth byte.
bool HoldsFileArgument(std::string_view tail);
// The file argument: the tail from its fourth byte; "" when it has none.
std::string_view FileArgumentPart(std::string_view tail);
// Whether the capacity as typed fills its two bytes and a blank follows
// it, so that the file argument starts where it seems to. True for a
// tail too short to tell.
bool CapacityFillsItsPlace(std::string_view tail);

}  // namespace korva

#endif  // KORVA_TEXT_COMMAND_TAIL_H_
