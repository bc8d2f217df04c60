// Shift-JIS text as bytes: characters, slices, case.
#ifndef KORVA_TEXT_TEXT_LINE_H_
#define KORVA_TEXT_TEXT_LINE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "ground/sjis.h"
#include "text/call_site.h"

namespace korva {

// A line of Shift-JIS bytes without terminator, at most kMaxTextLine bytes.
using TextLine = std::string;

inline constexpr std::size_t kMaxTextLine = 32767;

// Passing this count to CharSlice or ByteSlice means "to the end".
inline constexpr int kToEnd = 32767;

// Number of characters; a lead byte that is the last byte is not counted.
int CharLength(std::string_view s);

// Characters start .. start+count-1 (1-based). Fails with error 5 when
// start < 1 or count < 0.
TextLine CharSlice(std::string_view s, int start, int count,
                   CallSite where = CallSite::current());

// Bytes start .. start+count-1 (1-based); start below 1 fails with error 5.
TextLine ByteSlice(std::string_view s, int start, int count = kToEnd,
                   CallSite where = CallSite::current());

std::string_view Left(std::string_view s, std::size_t n);
std::string_view Right(std::string_view s, std::size_t n);

// 1-based byte position of the first occurrence of `t`, 0 when absent.
int FindByte(std::string_view s, std::string_view t);

// a-z and full-width a-z upper-cased; second bytes of double-byte
// characters are never taken for ASCII letters.
TextLine UpperCase(std::string_view s);
void UpperCaseInto(std::string_view s, TextLine& out);

// UpperCase(a) == UpperCase(b), without building either copy.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// a + b; fails with error 5 when the result would pass kMaxTextLine.
TextLine Concat(std::string_view a, std::string_view b,
                CallSite where = CallSite::current());

}  // namespace korva

#endif  // KORVA_TEXT_TEXT_LINE_H_
