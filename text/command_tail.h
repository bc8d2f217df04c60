// The program's parameters as one text, as a DOS command tail holds them.
#ifndef KORVA_TEXT_COMMAND_TAIL_H_
#define KORVA_TEXT_COMMAND_TAIL_H_

#include <string_view>

#include "text/text_line.h"

namespace korva {

// Leading blanks (0x20 only) skipped, cut at the first CR or NUL, trailing
// blanks kept, ASCII a-z upper-cased except second bytes of double-byte
// characters.
TextLine CommandTail(std::string_view parameters);

}  // namespace korva

#endif  // KORVA_TEXT_COMMAND_TAIL_H_
