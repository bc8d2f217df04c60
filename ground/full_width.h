// The full-width forms of ASCII characters in code page 932: which
// double-byte character stands for which ASCII one, and the case of the
// full-width letters. The one table of them; each user takes the kinds of
// character it folds.
#ifndef KORVA_GROUND_FULL_WIDTH_H_
#define KORVA_GROUND_FULL_WIDTH_H_

namespace korva {

// The rows of the full-width digits and letters (lead 0x82) and of the
// full-width signs (lead 0x81).
inline constexpr unsigned char kFullWidthAlnumLead = 0x82;
inline constexpr unsigned char kFullWidthSignLead = 0x81;

// Second bytes of ０-９, Ａ-Ｚ and ａ-ｚ.
inline constexpr unsigned char kFullWidthDigit0 = 0x4F;
inline constexpr unsigned char kFullWidthDigit9 = 0x58;
inline constexpr unsigned char kFullWidthUpperA = 0x60;
inline constexpr unsigned char kFullWidthUpperZ = 0x79;
inline constexpr unsigned char kFullWidthLowerA = 0x81;
inline constexpr unsigned char kFullWidthLowerZ = 0x9A;

// Whether lead/trail is a full-width digit ０-９.
constexpr bool IsFullWidthDigit(unsigned char lead, unsigned char trail) {
  return lead == kFullWidthAlnumLead && trail >= kFullWidthDigit0 && trail <= kFullWidthDigit9;
}

// Whether lead/trail is the full-width blank (0x81 0x40).
constexpr bool IsFullWidthBlank(unsigned char lead, unsigned char trail) {
  return lead == kFullWidthSignLead && trail == 0x40;
}

// The ASCII character the double-byte character lead/trail is the
// full-width form of, or 0 for any other: digits, letters in their case,
// the blank and the signs , . _ + - &.
constexpr char FullWidthAscii(unsigned char lead, unsigned char trail) {
  if (lead == kFullWidthAlnumLead) {
    if (trail >= kFullWidthDigit0 && trail <= kFullWidthDigit9) {
      return static_cast<char>('0' + (trail - kFullWidthDigit0));
    }
    if (trail >= kFullWidthUpperA && trail <= kFullWidthUpperZ) {
      return static_cast<char>('A' + (trail - kFullWidthUpperA));
    }
    if (trail >= kFullWidthLowerA && trail <= kFullWidthLowerZ) {
      return static_cast<char>('a' + (trail - kFullWidthLowerA));
    }
    return 0;
  }
  if (lead != kFullWidthSignLead) return 0;
  switch (trail) {
    case 0x40: return ' ';
    case 0x43: return ',';
    case 0x44: return '.';
    case 0x51: return '_';
    case 0x7B: return '+';
    case 0x7C: return '-';
    case 0x95: return '&';
    default: return 0;
  }
}

// The second byte of lead/trail upper-cased: ａ-ｚ to Ａ-Ｚ, every other
// character as it is.
constexpr unsigned char FullWidthUpperTrail(unsigned char lead, unsigned char trail) {
  if (lead == kFullWidthAlnumLead && trail >= kFullWidthLowerA && trail <= kFullWidthLowerZ) {
    return static_cast<unsigned char>(trail - (kFullWidthLowerA - kFullWidthUpperA));
  }
  return trail;
}

}  // namespace korva

#endif  // KORVA_GROUND_FULL_WIDTH_H_
