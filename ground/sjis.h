// The Shift-JIS byte rule: which bytes start a double-byte character, how
// wide the character at a position is, and the ASCII case of a character.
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

// Byte length of the character starting at `pos`: 2 for a lead byte with a
// byte after it, else 1 (a lone lead byte at the end is one byte).
inline std::size_t CharWidthAt(std::string_view s, std::size_t pos) {
  return IsLeadByte(static_cast<unsigned char>(s[pos])) && pos + 1 < s.size() ? 2 : 1;
}

// a-z to A-Z; every other byte as it is. The one upper-casing of a
// single-byte character the whole system uses.
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

// ASCII a-z upper-cased in place, the second byte of a double-byte
// character never taken for a letter (full-width letters stay as they are).
inline void UpperCaseAsciiLetters(std::string& s) {
  for (std::size_t pos = 0; pos < s.size(); pos += CharWidthAt(s, pos)) s[pos] = AsciiUpper(s[pos]);
}

}  // namespace korva

#endif  // KORVA_GROUND_SJIS_H_
