// The Shift-JIS byte rule: which bytes start a double-byte character, how
// wide the character at a position is, which characters code page 932
// holds, and the ASCII case of a character.
#ifndef KORVA_GROUND_SJIS_H_
#define KORVA_GROUND_SJIS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace korva {

// 0x81-0x9F and 0xE0-0xFC start a double-byte character.
constexpr bool IsLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// 0x40-0x7E and 0x80-0xFC can follow a lead byte in a valid character.
constexpr bool IsTrailByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// A byte that is a character of code page 932 on its own: ASCII and the
// half-width katakana 0xA1-0xDF. 0x80, 0xA0 and 0xFD-0xFF are none.
constexpr bool IsSingleByteChar(unsigned char byte) {
  return !IsLeadByte(byte) && byte != 0x80 && byte != 0xA0 && byte < 0xFD;
}

// Byte length of the character starting at `pos`: 2 for a lead byte with a
// byte after it, else 1 (a lone lead byte at the end is one byte).
inline std::size_t CharWidthAt(std::string_view s, std::size_t pos) {
  return IsLeadByte(static_cast<unsigned char>(s[pos])) && pos + 1 < s.size() ? 2 : 1;
}

// Byte length of the code page 932 character at `pos`: 2 for a lead byte
// followed by a trail byte, 1 for a byte that is a character on its own,
// 0 when none starts there (a lead byte without a trail byte after it, or
// a byte that is no character).
inline std::size_t ValidCharWidthAt(std::string_view s, std::size_t pos) {
  const auto byte = static_cast<unsigned char>(s[pos]);
  if (IsLeadByte(byte)) {
    return pos + 1 < s.size() && IsTrailByte(static_cast<unsigned char>(s[pos + 1])) ? 2 : 0;
  }
  return IsSingleByteChar(byte) ? 1 : 0;
}

// Whether every byte of `s` belongs to a character of code page 932.
inline bool IsValidShiftJis(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t width = ValidCharWidthAt(s, pos);
    if (width == 0) return false;
    pos += width;
  }
  return true;
}

// a-z to A-Z; every other byte as it is. The one upper-casing of a
// single-byte character the whole system uses.
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

// A-Z and a-z.
constexpr bool IsAsciiLetter(char c) { return AsciiUpper(c) >= 'A' && AsciiUpper(c) <= 'Z'; }

// `c` with bit 5 set, in one OR: a letter comes out in lower case (the
// cases differ in that bit alone), and any other byte as one that is no
// letter, so that a letter test on the result ignores case. Not an
// upper-casing: AsciiUpper is the one.
constexpr char FoldedLetter(char c) { return static_cast<char>(c | 0x20); }

// Whether `c` is the letter `upper` (A-Z) in either case, AsciiUpper(c) ==
// upper, in one OR and one compare.
constexpr bool IsLetterIgnoringCase(char c, char upper) { return FoldedLetter(c) == FoldedLetter(upper); }

// ASCII a-z upper-cased in place, the second byte of a double-byte
// character never taken for a letter (full-width letters stay as they are).
inline void UpperCaseAsciiLetters(std::string& s) {
  for (std::size_t pos = 0; pos < s.size(); pos += CharWidthAt(s, pos)) s[pos] = AsciiUpper(s[pos]);
}

}  // namespace korva

#endif  // KORVA_GROUND_SJIS_H_
