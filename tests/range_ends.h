// The ends of the Shift-JIS and ASCII ranges the code tests, shared by the
// case tables of every function that applies the byte rule or the case rule.
#ifndef KORVA_TESTS_RANGE_ENDS_H_
#define KORVA_TESTS_RANGE_ENDS_H_

#include <string>

namespace korva::range_ends {

// Each end of the lead-byte ranges 0x81-0x9F and 0xE0-0xFC, and the byte
// just outside it.
struct LeadByteEnd {
  char byte;
  bool lead;
};
inline constexpr LeadByteEnd kLeadByteEnds[] = {
    {'\x80', false}, {'\x81', true}, {'\x9F', true}, {'\xA0', false},
    {'\xDF', false}, {'\xE0', true}, {'\xFC', true}, {'\xFD', false},
};

// ASCII a-z at both ends and the bytes beside them, which an off-by-one or
// a test on bit 5 alone would take for letters; A-Z stay as they are.
struct AsciiCaseEnd {
  char c;
  char upper;
};
inline constexpr AsciiCaseEnd kAsciiCaseEnds[] = {
    {'a', 'A'}, {'z', 'Z'}, {'`', '`'}, {'{', '{'},
    {'@', '@'}, {'[', '['}, {'A', 'A'}, {'Z', 'Z'},
};

// Full-width ａ (0x82 0x81) and ｚ (0x82 0x9A), their neighbours, the
// full-width capitals and theirs, and second bytes 0x81 and 0x9A after
// other lead bytes. `upper` is the full-width upper-casing.
struct FullWidthEnd {
  std::string c;
  std::string upper;
};
inline const FullWidthEnd kFullWidthEnds[] = {
    {"\x82\x81", "\x82\x60"},  // ａ -> Ａ
    {"\x82\x9A", "\x82\x79"},  // ｚ -> Ｚ
    {"\x82\x80", "\x82\x80"},  // just below ａ
    {"\x82\x9B", "\x82\x9B"},  // just above ｚ
    {"\x82\x60", "\x82\x60"},  // Ａ
    {"\x82\x79", "\x82\x79"},  // Ｚ
    {"\x82\x5F", "\x82\x5F"},  // just below Ａ
    {"\x82\x7A", "\x82\x7A"},  // just above Ｚ
    {"\x81\x81", "\x81\x81"},  // ＝: 0x81 after another lead byte
    {"\x83\x9A", "\x83\x9A"},  // 0x9A after another lead byte
};

}  // namespace korva::range_ends

#endif  // KORVA_TESTS_RANGE_ENDS_H_
