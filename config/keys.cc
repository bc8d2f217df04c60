#include "config/keys.h"

#include <algorithm>
#include <utility>

#include "ground/full_width.h"
#include "ground/sjis.h"
#include "text/text_line.h"

namespace korva {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBlankAt(std::string_view line, std::size_t pos) {
  if (line[pos] == ' ' || line[pos] == '\t') return true;
  return CharWidthAt(line, pos) == 2 && IsFullWidthBlank(static_cast<unsigned char>(line[pos]),
                                                         static_cast<unsigned char>(line[pos + 1]));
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

}  // namespace

bool IsKey(std::string_view line, const Key& key) {
  return key.case_rule == KeyCase::kExact ? line == key.name : EqualIgnoringCase(line, key.name);
}

// For n in 1 .. 99 TwoDigits gives exactly "01" .. "99", so the test is on
// the digits themselves. Nothing is allocated: this runs for every line of
// the block.
int HeaderNumber(std::string_view line, const HeaderPrefix& header, int from) {
  const std::string_view prefix = header.prefix;
  if (line.size() != prefix.size() + 2) return 0;
  if (!EqualIgnoringCase(line.substr(0, prefix.size()), prefix)) return 0;
  char tens = line[prefix.size()];
  char ones = line[prefix.size() + 1];
  if (!IsDigit(tens) || !IsDigit(ones)) return 0;
  int n = (tens - '0') * 10 + (ones - '0');
  return n >= from && n <= header.highest ? n : 0;
}

bool OpensAtBlockLevel(std::string_view line) {
  if (IsKey(line, kDefSign)) return true;
  for (const HeaderPrefix& header : kHeaderPrefixes) {
    if (HeaderNumber(line, header) != 0) return true;
  }
  return false;
}

std::string_view TrimBlanks(std::string_view line) {
  std::size_t start = 0;
  std::size_t end = 0;  // after the last character that is not blank
  for (std::size_t pos = 0; pos < line.size(); pos += CharWidthAt(line, pos)) {
    if (IsBlankAt(line, pos)) {
      if (end == 0 && start == pos) start = pos + CharWidthAt(line, pos);
    } else {
      end = pos + CharWidthAt(line, pos);
    }
  }
  return end <= start ? std::string_view() : line.substr(start, end - start);
}

namespace {

// A full-width character has a lead byte: a line without one is its own
// half-width form, and most lines are so.
bool HasDoubleBytes(std::string_view line) {
  for (char c : line) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

}  // namespace

std::string HalfWidth(std::string_view line) {
  std::string half;
  for (std::size_t pos = 0; pos < line.size(); pos += CharWidthAt(line, pos)) {
    if (CharWidthAt(line, pos) == 1) {
      half.push_back(line[pos]);
      continue;
    }
    // Letters, digits, the blank and the underscore: what a key is made of.
    const char ascii = FullWidthAscii(static_cast<unsigned char>(line[pos]),
                                      static_cast<unsigned char>(line[pos + 1]));
    if (IsAsciiLetter(ascii) || IsDigit(ascii) || ascii == ' ' || ascii == '_') {
      half.push_back(ascii);
    } else {
      half.append(line.substr(pos, 2));
    }
  }
  return half;
}

Likeness Resemblance(std::string_view line, std::string_view key) {
  if (line == key) return Likeness::kNone;
  std::string_view trimmed = TrimBlanks(line);
  if (trimmed.size() != line.size() && EqualIgnoringCase(trimmed, key)) return Likeness::kBlanks;
  if (EqualIgnoringCase(line, key)) return Likeness::kCase;
  if (HasDoubleBytes(line)) {
    if (std::string half = HalfWidth(line);
        half != line && EqualIgnoringCase(TrimBlanks(half), key)) {
      return Likeness::kFullWidth;
    }
  }
  TextLine upper = UpperCase(trimmed);
  // Short keys only count a slip that keeps their first letter.
  bool long_enough = key.size() >= 6 || (upper.size() >= 3 && upper[0] == key[0]);
  if (long_enough && OneEditApart(upper, key)) return Likeness::kSpelling;
  return Likeness::kNone;
}

HeaderLikeness HeaderResemblance(std::string_view written) {
  // Full-width letters, digits or underscore are judged as their half-width
  // forms, and are the reason when those are right.
  std::string half;
  std::string_view line = written;
  if (HasDoubleBytes(written)) {
    half = HalfWidth(written);
    line = half;
  }
  const bool full_width = line != written;
  std::string_view trimmed = TrimBlanks(line);
  TextLine upper = UpperCase(trimmed);
  std::size_t digits = upper.size();
  while (digits > 0 && IsDigit(upper[digits - 1])) --digits;
  if (digits == upper.size() || digits < 4) return {};
  std::string_view head = std::string_view(upper).substr(0, digits);
  std::string_view number = std::string_view(upper).substr(digits);
  for (const HeaderPrefix& header : kHeaderPrefixes) {
    if (head != header.prefix && !OneEditApart(head, header.prefix)) continue;
    if (head != header.prefix) return {&header, Likeness::kSpelling};
    if (number.size() != 2) return {&header, Likeness::kDigits};
    int n = (number[0] - '0') * 10 + (number[1] - '0');
    if (n < 1 || n > header.highest) return {&header, Likeness::kRange};
    if (trimmed.size() != line.size()) return {&header, Likeness::kBlanks};
    if (full_width) return {&header, Likeness::kFullWidth};
    return {};
  }
  return {};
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
  std::string_view trimmed = TrimBlanks(line);
  // A header, or one misspelt, ends in a digit (half- or full-width), and
  // a key is short: a signature line is mostly neither, and goes at once.
  const std::size_t size = trimmed.size();
  const bool ends_in_digit =
      size > 0 && (IsDigit(trimmed.back()) ||
                   (size >= 2 && IsFullWidthDigit(static_cast<unsigned char>(trimmed[size - 2]),
                                                  static_cast<unsigned char>(trimmed.back()))));
  std::size_t longest_key = 0;
  for (const Key* key : kKeys) longest_key = std::max(longest_key, key->name.size());
  if (!ends_in_digit && size > longest_key) return false;
  for (const Key* key : kKeys) {
    if (EqualIgnoringCase(trimmed, key->name)) return true;
  }
  TextLine upper = UpperCase(trimmed);
  for (const HeaderPrefix& header : kHeaderPrefixes) {
    if (upper.size() == header.prefix.size() + 2 && upper.starts_with(header.prefix) &&
        IsDigit(upper[upper.size() - 2]) && IsDigit(upper.back())) {
      return true;
    }
  }
  return HeaderResemblance(line).prefix != nullptr;
}

}  // namespace korva
