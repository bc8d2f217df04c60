// S_SEPARA: splits a line into fields at delimiter characters.
#ifndef KORVA_TEXT_S_SEPARA_H_
#define KORVA_TEXT_S_SEPARA_H_

#include <cstddef>
#include <span>
#include <string_view>

#include "text/separa_field.h"
#include "text/text_line.h"

namespace korva {

// Appends field k of `s` to list[k] (k from 1) and returns the number of
// fields. A field ends at any character of `delims`; characters
// are compared whole, so the second byte of a double-byte character is never
// taken for a delimiter. The slots are not cleared first: the caller empties
// them. Fields beyond the end of `list` are counted but dropped. An empty `s`
// gives 0 and leaves the list alone. A field growing past
// kMaxTextLine fails with error 5. A lead byte that ends `s` is no
// character: it enters no field.
//
// The count is an int: a line of kMaxTextLine delimiters has one field more
// than a 16-bit count could hold.
int S_SEPARA(std::span<TextLine> list, const TextLine& s, const TextLine& delims);

// The field `field` (from 1) that S_SEPARA(list, s, delimiter) puts into
// list[field], for a single-byte delimiter that is no lead byte, found in
// `s` itself (of at most 4 GiB): empty when `s` has fewer fields. Only `s` up to the field is
// looked at, 32 bytes a step while they are ASCII: the header of a message
// is read so.
SeparaField S_SEPARA(std::string_view s, char delimiter, int field);
// The same for a delimiter and a field known where it is called, so that
// the step is made for them: built for a header's ";" and its fields 2
// and 4 (the destination of DW and DR, and of DJ).
template <char kDelimiter, int kField>
SeparaField S_SEPARA(std::string_view s);
extern template SeparaField S_SEPARA<';', 2>(std::string_view s);
extern template SeparaField S_SEPARA<';', 4>(std::string_view s);
// The same with the steps of MaskSeparaBlockByWords: the reference that
// S_SEPARA is tested against.
SeparaField S_SEPARAByWords(std::string_view s, char delimiter, int field);

// The step for bytes[0, min(size, 32)): with SSE2 on x86-64
// (text/s_separa_sse2.cc), eight bytes at a time elsewhere
// (text/s_separa_portable.cc); the build picks one.
SeparaBlock MaskSeparaBlock(const char* bytes, std::size_t size, char delimiter);
// The same eight bytes at a time: the version without vectors, and the
// reference the vector version is tested against.
SeparaBlock MaskSeparaBlockByWords(const char* bytes, std::size_t size, char delimiter);

}  // namespace korva

#endif  // KORVA_TEXT_S_SEPARA_H_
