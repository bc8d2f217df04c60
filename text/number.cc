#include "text/number.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ground/full_width.h"

namespace korva {
namespace {

// Marks a character that cannot be part of a number.
constexpr char kNotNumeric = '\x01';

// The half-width form of the double-byte character lead/trail, as far as it
// matters to numbers: blank, digits, letters, signs, "." "," "&" (the
// underscore is none of them).
char HalfWidthOf(unsigned char lead, unsigned char trail) {
  const char ascii = FullWidthAscii(lead, trail);
  return ascii == 0 || ascii == '_' ? kNotNumeric : ascii;
}

// s up to its first "," or NUL, with full-width forms made half-width and
// letters upper-cased.
std::string HalfWidthText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) {
    auto byte = static_cast<unsigned char>(s[pos]);
    if (byte == ',' || byte == '\0') break;
    std::size_t width = CharWidthAt(s, pos);
    char c = width == 2 ? HalfWidthOf(byte, static_cast<unsigned char>(s[pos + 1]))
                        : static_cast<char>(byte);
    if (c == ',') break;
    out.push_back(AsciiUpper(c));
    pos += width;
  }
  return out;
}

bool IsBlankInNumber(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// &H and &O numbers: digits follow at once, no blanks skipped.
double RadixNumber(std::string_view text, int radix) {
  double value = 0;
  for (char c : text) {
    int digit = DigitValue(c);
    if (digit >= radix) break;
    value = value * radix + digit;
  }
  return value;
}

double DecimalNumber(std::string_view text) {
  std::string number;  // the number's characters without blanks, for strtod
  bool have_digits = false;
  bool have_point = false;
  std::size_t pos = 0;
  auto skip_blanks = [&] {
    while (pos < text.size() && IsBlankInNumber(text[pos])) ++pos;
  };
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) number.push_back(text[pos++]);
  for (skip_blanks(); pos < text.size(); skip_blanks()) {
    char c = text[pos];
    if (c >= '0' && c <= '9') {
      have_digits = true;
    } else if (c == '.' && !have_point) {
      have_point = true;
    } else {
      break;
    }
    number.push_back(c);
    ++pos;
  }
  if (!have_digits) return 0;
  if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'D')) {
    std::string exponent = "E";
    ++pos;
    skip_blanks();
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) exponent.push_back(text[pos++]);
    bool have_exponent_digits = false;
    for (skip_blanks(); pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; skip_blanks()) {
      exponent.push_back(text[pos++]);
      have_exponent_digits = true;
    }
    if (have_exponent_digits) number += exponent;
  }
  return std::strtod(number.c_str(), nullptr);
}

}  // namespace

TextLine NumberText(int n) { return " " + std::to_string(n); }

TextLine TwoDigits(int n) {
  TextLine padded = "0" + std::to_string(n);
  return padded.substr(padded.size() - 2);
}

double TextNumber(std::string_view s) {
  std::string text = HalfWidthText(s);
  std::string_view rest(text);
  std::size_t start = rest.find_first_not_of(" \t\n");
  if (start == std::string_view::npos) return 0;
  rest.remove_prefix(start);
  if (rest.front() == '\r') return 0;  // CRs are skipped inside a number only
  if (rest.front() == '&') {
    if (rest.size() > 1 && rest[1] == 'H') return RadixNumber(rest.substr(2), 16);
    if (rest.size() > 1 && rest[1] == 'O') return RadixNumber(rest.substr(2), 8);
    return RadixNumber(rest.substr(1), 8);
  }
  return DecimalNumber(rest);
}

double RoundToWhole(double x) {
  // A double of 2^52 or more is whole already (so are infinities; a NaN
  // stays one). Below, the whole part and the fraction are both exact, so
  // the halves go to the even number whatever the rounding mode.
  if (!(std::fabs(x) < 0x1p52)) return x;
  const auto whole = static_cast<std::int64_t>(x);  // toward zero
  const double fraction = std::fabs(x - static_cast<double>(whole));
  const std::int64_t away = x < 0 ? -1 : 1;
  std::int64_t rounded = whole;
  if (fraction > 0.5 || (fraction == 0.5 && whole % 2 != 0)) rounded += away;
  // -0.4 and -0.5 round to -0, as the rounding instruction gives them.
  if (rounded == 0) return std::copysign(0.0, x);
  return static_cast<double>(rounded);
}

double Floor(double x) { return std::floor(x); }

}  // namespace korva
