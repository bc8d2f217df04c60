// S_SEPARA: splits a line into fields at delimiter characters.
#ifndef KORVA_TEXT_S_SEPARA_H_
#define KORVA_TEXT_S_SEPARA_H_

#include <span>

#include "text/text_line.h"

namespace korva {

// Appends field k of `s` to list[k] (k from 1) and returns the number of
// fields. A field ends at any character of `delims`; characters
// are compared whole, so the second byte of a double-byte character is never
// taken for a delimiter. The slots are not cleared first: the caller empties
// them. Fields beyond the end of `list` are counted but dropped. An empty `s`
// gives 0 and leaves the list alone. A field growing past
// kMaxTextLine fails with error 5.
//
// The count is an int: a line of kMaxTextLine delimiters has one field more
// than a 16-bit count could hold.
int S_SEPARA(std::span<TextLine> list, const TextLine& s, const TextLine& delims);

}  // namespace korva

#endif  // KORVA_TEXT_S_SEPARA_H_
