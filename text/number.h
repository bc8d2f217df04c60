// Numbers written as text, and the rounding rules used with them.
#ifndef KORVA_TEXT_NUMBER_H_
#define KORVA_TEXT_NUMBER_H_

#include <string_view>

#include "text/text_line.h"

namespace korva {

// " 7", " 12": a blank, then the decimal digits of a non-negative number.
TextLine NumberText(int n);

// The last two bytes of "0" + digits: 1 -> "01", 10 -> "10", 99 -> "99".
TextLine TwoDigits(int n);

// The number at the start of s: decimal with optional fraction and E/D
// exponent (blanks inside skipped), &H hexadecimal, &O or & octal. Full-width
// digits, letters and signs count as their half-width forms; the text ends at
// the first "," or NUL. Text without a number gives 0.
double TextNumber(std::string_view s);

// Rounds to the nearest whole number, halves to the even one.
double RoundToWhole(double x);

// The largest whole number not above x.
double Floor(double x);

}  // namespace korva

#endif  // KORVA_TEXT_NUMBER_H_
