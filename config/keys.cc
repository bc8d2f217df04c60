#include "config/keys.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <utility>

#include "ground/full_width.h"
#include "ground/sjis.h"
#include "text/number.h"
#include "text/text_line.h"

namespace korva {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

auto Byte(char c) { return static_cast<unsigned char>(c); }

// The longest key: a trimmed line longer than it is none.
constexpr std::size_t kLongestKey = [] {
  std::size_t longest = 0;
  for (const Key* key : kKeys) longest = std::max(longest, key->name.size());
  return longest;
}();

// A header's letters before its digits are at most this long when they are
// one edit from the longest prefix.
constexpr std::size_t kLongestHead = [] {
  std::size_t longest = 0;
  for (const HeaderPrefix& header : kHeaderPrefixes) {
    longest = std::max(longest, header.prefix.size());
  }
  return longest + 1;
}();

constexpr bool IsBlankByte(char c) { return c == ' ' || c == '\t'; }

// Whether the character of `width` bytes at line[pos] is a blank.
bool IsBlankChar(std::string_view line, std::size_t pos, std::size_t width) {
  return IsBlankByte(line[pos]) ||
         (width == 2 && IsFullWidthBlank(Byte(line[pos]), Byte(line[pos + 1])));
}

// The position of the first character that is no blank, or the line's size.
std::size_t SkipBlanks(std::string_view line) {
  std::size_t pos = 0;
  while (pos < line.size()) {
    if (IsBlankByte(line[pos])) {
      ++pos;
    } else if (pos + 1 < line.size() && IsFullWidthBlank(Byte(line[pos]), Byte(line[pos + 1]))) {
      pos += 2;
    } else {
      break;
    }
  }
  return pos;
}

// The end of the last character that is no blank, the characters read
// from `from`, which starts one that is no blank.
std::size_t EndOfText(std::string_view line, std::size_t from) {
  std::size_t end = from;
  for (std::size_t pos = from; pos < line.size();) {
    const std::size_t width = CharWidthAt(line, pos);
    const bool blank = IsBlankChar(line, pos, width);
    pos += width;
    if (!blank) end = pos;
  }
  return end;
}

// A full-width character has a lead byte: a line without one is its own
// half-width form, and most lines are so.
bool HasDoubleBytes(std::string_view line) {
  for (char c : line) {
    if (Byte(c) >= 0x80) return true;
  }
  return false;
}

// The half-width form of the double-byte character lead/trail where it is
// one of what a key is made of (letters, digits, the blank, the
// underscore), or 0.
char KeyCharOf(unsigned char lead, unsigned char trail) {
  const char ascii = FullWidthAscii(lead, trail);
  return IsAsciiLetter(ascii) || IsDigit(ascii) || ascii == ' ' || ascii == '_' ? ascii : 0;
}

// One character of a line as UpperCase(HalfWidth(line)) writes it: one
// byte, or the two of a double-byte character that HalfWidth keeps.
struct HalfUpperChar {
  std::array<char, 2> bytes{};
  std::size_t size = 0;
  bool made_half = false;  // a full-width form HalfWidth turned into ASCII
};

HalfUpperChar HalfUpperAt(std::string_view line, std::size_t pos, std::size_t width) {
  if (width == 1) return {{AsciiUpper(line[pos]), 0}, 1, false};
  const unsigned char lead = Byte(line[pos]);
  const unsigned char trail = Byte(line[pos + 1]);
  if (const char ascii = KeyCharOf(lead, trail)) return {{AsciiUpper(ascii), 0}, 1, true};
  return {{static_cast<char>(lead), static_cast<char>(FullWidthUpperTrail(lead, trail))}, 2, false};
}

// Whether one substitution, insertion, deletion or swap of two neighbours
// turns a into b (a != b).
bool OneEditApart(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  if (a.size() == b.size()) {
    if (a.substr(i + 1) == b.substr(i + 1)) return true;  // substitution
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
           a.substr(i + 2) == b.substr(i + 2);  // swap
  }
  return a.substr(i) == b.substr(i + 1);  // insertion
}

// Whether a line trimmed to `trimmed` can resemble `key` at all: a slip of
// case, blanks or spelling keeps it within one byte of the key's size, and
// full-width forms at most double it. Most lines of korva.cfg are
// signature text, which this rules out before any comparison.
bool NearInSize(std::string_view trimmed, std::string_view key) {
  if (trimmed.size() + 1 < key.size()) return false;
  if (trimmed.size() <= key.size() + 1) return true;
  return trimmed.size() <= 2 * key.size() && HasDoubleBytes(trimmed);
}

// Whether HalfWidth(trimmed) is `key` ignoring case. A character HalfWidth
// keeps as two bytes starts with a lead byte, which no key has: its first
// byte is enough to tell it from the key's.
bool HalfWidthIsKey(std::string_view trimmed, std::string_view key) {
  std::size_t at = 0;
  for (std::size_t pos = 0; pos < trimmed.size();) {
    const std::size_t width = CharWidthAt(trimmed, pos);
    const HalfUpperChar c = HalfUpperAt(trimmed, pos, width);
    pos += width;
    if (at == key.size() || c.bytes[0] != key[at]) return false;
    ++at;
  }
  return at == key.size();
}

// Whether `trimmed` is `key` with one letter wrong, missing, added or
// swapped, ignoring case. Short keys only count a slip that keeps their
// first letter.
bool MisspeltKey(std::string_view trimmed, std::string_view key) {
  if (trimmed.size() > key.size() + 1) return false;
  const bool long_enough =
      key.size() >= 6 || (trimmed.size() >= 3 && AsciiUpper(trimmed[0]) == key[0]);
  return long_enough && OneEditApart(UpperCase(trimmed), key);
}

// Whether UpperCase(trimmed) is `prefix` and two digits.
bool HasHeaderShape(std::string_view trimmed, std::string_view prefix) {
  return trimmed.size() == prefix.size() + 2 &&
         IsNameIgnoringCase(trimmed.substr(0, prefix.size()), prefix) &&
         IsDigit(trimmed[prefix.size()]) && IsDigit(trimmed[prefix.size() + 1]);
}

// A trimmed line as a header is read from it: UpperCase(HalfWidth(line))
// split before the digits it ends in. Only a head no longer than
// kLongestHead is kept; a longer one is near no prefix.
struct HeaderForm {
  std::array<char, kLongestHead> head{};
  std::size_t head_size = 0;
  std::size_t digits = 0;   // at its end
  int number = 0;           // the value of its last two digits
  bool made_half = false;   // HalfWidth changed a character
  bool head_too_long = false;
};

HeaderForm ReadHeaderForm(std::string_view trimmed) {
  HeaderForm form;
  std::size_t size = 0;  // bytes of the form so far
  for (std::size_t pos = 0; pos < trimmed.size();) {
    const std::size_t width = CharWidthAt(trimmed, pos);
    const HalfUpperChar c = HalfUpperAt(trimmed, pos, width);
    pos += width;
    form.made_half |= c.made_half;
    for (std::size_t i = 0; i < c.size; ++i, ++size) {
      const char byte = c.bytes[i];
      if (size < kLongestHead) form.head[size] = byte;
      if (IsDigit(byte)) {
        ++form.digits;
        form.number = form.number % 10 * 10 + (byte - '0');
        continue;
      }
      if (size >= kLongestHead) {
        form.head_too_long = true;
        return form;
      }
      form.head_size = size + 1;
      form.digits = 0;
      form.number = 0;
    }
  }
  return form;
}

// Resemblance of `line`, trimmed to `trimmed`, near `key` in size. The
// likenesses are tried in the order they are told: blanks, case, then
// full-width forms, which the two before leave as the only way
// HalfWidth(trimmed) can be the key, then spelling. Out of line: most lines
// never get here.
[[gnu::noinline]] Likeness NearResemblance(std::string_view line, std::string_view trimmed,
                                           std::string_view key) {
  if (trimmed.size() != line.size() && EqualIgnoringCase(trimmed, key)) return Likeness::kBlanks;
  if (EqualIgnoringCase(line, key)) return Likeness::kCase;
  if (HalfWidthIsKey(trimmed, key)) return Likeness::kFullWidth;
  if (MisspeltKey(trimmed, key)) return Likeness::kSpelling;
  return Likeness::kNone;
}

Likeness TrimmedResemblance(std::string_view line, std::string_view trimmed,
                            std::string_view key) {
  if (line == key || !NearInSize(trimmed, key)) return Likeness::kNone;
  return NearResemblance(line, trimmed, key);
}

// HeaderResemblance of `written`, trimmed to `trimmed`. Full-width letters,
// digits or underscore are judged as their half-width forms, and are the
// reason when those are right. Blanks are the reason before them.
HeaderLikeness TrimmedHeaderResemblance(std::string_view written, std::string_view trimmed) {
  const HeaderForm form = ReadHeaderForm(trimmed);
  if (form.head_too_long || form.digits == 0 || form.head_size < 4) return {};
  const std::string_view head(form.head.data(), form.head_size);
  for (const HeaderPrefix& header : kHeaderPrefixes) {
    if (head != header.prefix && !OneEditApart(head, header.prefix)) continue;
    if (head != header.prefix) return {&header, Likeness::kSpelling};
    if (form.digits != 2) return {&header, Likeness::kDigits};
    if (form.number < 1 || form.number > header.highest) return {&header, Likeness::kRange};
    if (trimmed.size() != written.size()) return {&header, Likeness::kBlanks};
    if (form.made_half) return {&header, Likeness::kFullWidth};
    return {};
  }
  return {};
}

// A header, or one misspelt, ends in a digit (half- or full-width), and a
// key is short: a signature line is mostly neither, and goes at once.
bool ShortOrNumbered(std::string_view trimmed) {
  const std::size_t size = trimmed.size();
  if (size <= kLongestKey) return true;
  return IsDigit(trimmed.back()) || IsFullWidthDigit(Byte(trimmed[size - 2]), Byte(trimmed.back()));
}

// LooksLikeAnyKey of `line`, trimmed to `trimmed`, which is short or
// numbered. Out of line, as NearResemblance.
[[gnu::noinline]] bool ShortOrNumberedLooksLikeAnyKey(std::string_view line,
                                                      std::string_view trimmed) {
  for (const Key* key : kKeys) {
    if (IsNameIgnoringCase(trimmed, key->name)) return true;
  }
  for (const HeaderPrefix& header : kHeaderPrefixes) {
    if (HasHeaderShape(trimmed, header.prefix)) return true;
  }
  return TrimmedHeaderResemblance(line, trimmed).prefix != nullptr;
}

bool TrimmedLooksLikeAnyKey(std::string_view line, std::string_view trimmed) {
  return ShortOrNumbered(trimmed) && ShortOrNumberedLooksLikeAnyKey(line, trimmed);
}

}  // namespace

bool OpensAtBlockLevel(std::string_view line) {
  if (IsKey(line, kDefSign)) return true;
  for (const HeaderPrefix& header : kHeaderPrefixes) {
    if (HeaderNumber(line, header) != 0) return true;
  }
  return false;
}

// Two ASCII digits, as entry headers are mostly written, read as
// themselves without the general number reading.
double EntryNumber(std::string_view header) {
  if (header.size() >= 2 && IsDigit(header[0]) && IsDigit(header[1])) {
    return (header[0] - '0') * 10 + (header[1] - '0');
  }
  return RoundToWhole(TextNumber(Left(header, 2)));
}

// Characters are told apart from the start only as far as the leading
// blanks go: a blank ends in ' ', TAB or 0x40 (the full-width blank's
// second byte), so a line that ends in any other byte ends in text.
std::string_view TrimBlanks(std::string_view line) {
  const std::size_t start = SkipBlanks(line);
  if (start == line.size()) return {};
  const char last = line.back();
  if (!IsBlankByte(last) && last != '\x40') return line.substr(start);
  return line.substr(start, EndOfText(line, start) - start);
}

std::string HalfWidth(std::string_view line) {
  if (!HasDoubleBytes(line)) return std::string(line);
  std::string half;
  half.reserve(line.size());
  for (std::size_t pos = 0; pos < line.size();) {
    const std::size_t width = CharWidthAt(line, pos);
    const char key_char = width == 1 ? 0 : KeyCharOf(Byte(line[pos]), Byte(line[pos + 1]));
    if (key_char != 0) {
      half.push_back(key_char);
    } else {
      half.append(line.substr(pos, width));
    }
    pos += width;
  }
  return half;
}

Likeness Resemblance(std::string_view line, std::string_view key) {
  return TrimmedResemblance(line, TrimBlanks(line), key);
}

HeaderLikeness HeaderResemblance(std::string_view line) {
  return TrimmedHeaderResemblance(line, TrimBlanks(line));
}

Likeness BlockNameResemblance(std::string_view line, std::string_view base) {
  std::string_view trimmed = TrimBlanks(line);
  if (EqualIgnoringCase(trimmed, base)) return Likeness::kBlanks;
  if (std::size_t dot = trimmed.find('.');
      dot != std::string_view::npos && EqualIgnoringCase(trimmed.substr(0, dot), base)) {
    return Likeness::kExtension;
  }
  if (HasDoubleBytes(line) && EqualIgnoringCase(TrimBlanks(HalfWidth(line)), base)) {
    return Likeness::kFullWidth;
  }
  if (base.size() >= 4 && OneEditApart(UpperCase(trimmed), UpperCase(base))) {
    return Likeness::kSpelling;
  }
  return Likeness::kNone;
}

bool LooksLikeAnyKey(std::string_view line) {
  return TrimmedLooksLikeAnyKey(line, TrimBlanks(line));
}

StoredLineLikeness StoredLineResemblance(std::string_view line, std::string_view closing) {
  const std::string_view trimmed = TrimBlanks(line);
  if (Likeness likeness = TrimmedResemblance(line, trimmed, closing); likeness != Likeness::kNone) {
    return {likeness, false};
  }
  return {Likeness::kNone, TrimmedLooksLikeAnyKey(line, trimmed)};
}

}  // namespace korva
