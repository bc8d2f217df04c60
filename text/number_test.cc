#include "text/number.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korva {
namespace {

TEST(TextNumberTest, ReadsTheNumberAtTheStart) {
  struct Case {
    std::string s;
    double value;
  } cases[] = {
      {"20", 20},
      {"5 ", 5},
      {" 7x", 7},
      {"ab", 0},
      {"", 0},
      {"1A", 1},
      {"1 2", 12},
      {"\t\n 3", 3},
      {"-1", -1},
      {"+4", 4},
      {"- 5", -5},
      {"2.5", 2.5},
      {".5", 0.5},
      {"1.2.3", 1.2},
      {"1E2", 100},
      {"1D2", 100},
      {"1e-1", 0.1},
      {"1E", 1},
      {"3 E 1", 30},
      {"1\r2", 12},          // CR inside the number is skipped
      {"\r5", 0},            // but not before it
      {"1,5", 1},            // cut at ","
      {std::string("1\0" "5", 3), 1},  // cut at NUL
      {"&H1F", 31},
      {"&h1f", 31},
      {"&O17", 15},
      {"&17", 15},
      {"&18", 1},
      {"&H 1", 0},           // no blanks inside &H numbers
      {"&", 0},
      {"\x82\x50\x82\x51", 12},           // １２
      {"\x81\x7C\x82\x50", -1},           // －１
      {"\x81\x40\x82\x55", 6},            // full-width blank, ６
      {"\x82\x50\x81\x43\x82\x51", 1},    // １，２
      {"\x81\x95\x82\x67\x82\x86", 15},   // ＆Ｈｆ
      {"01FOO", 1},
      {"-1NAME", -1},
      {"\x8A\xBF" "1", 0},                // 漢1: a character that is no number
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(TextNumber(c.s), c.value) << "'" << c.s << "'";
}

TEST(TextNumberTest, CharacterRangeEnds) {
  struct Case {
    std::string s;
    double value;
  } cases[] = {
      // Hex digits in either case, and the bytes beside the letters.
      {"&Ha", 10}, {"&Hf", 15}, {"&HA", 10}, {"&HF", 15}, {"&Hg", 0}, {"&H`", 0},
      {"&H@", 0}, {"&H{", 0}, {"&H[", 0}, {"1e1", 10}, {"1d1", 10},
      // Full-width ０ and ９ and the characters beside them.
      {"\x82\x4F", 0}, {"\x82\x58", 9}, {"7\x82\x4E", 7}, {"7\x82\x59", 7},
      {"\x82\x51\x82\x4F", 20},
      // Full-width ａ-ｚ and Ａ-Ｚ as hex digits, and their neighbours.
      {"&H\x82\x81", 10}, {"&H\x82\x60", 10}, {"&H\x82\x86", 15}, {"&H\x82\x65", 15},
      {"&H\x82\x80", 0}, {"&H\x82\x5F", 0}, {"&H\x82\x87", 0},
      // Full-width ｚ and Ｚ are letters: "１ｅ１" is 10, "１ｚ" is 1.
      {"\x82\x50\x82\x85\x82\x50", 10}, {"\x82\x50\x82\x9A", 1}, {"\x82\x50\x82\x9B", 1},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(TextNumber(c.s), c.value) << "'" << c.s << "'";
}

TEST(RoundingTest, HalvesGoToTheEvenNumber) {
  struct Case {
    double x;
    double rounded;
    double floor;
  } cases[] = {
      {2.5, 2, 2}, {3.5, 4, 3}, {-2.5, -2, -3}, {0.4999, 0, 0}, {-0.5, -0.0, -1}, {7, 7, 7}, {1.51, 2, 1},
      {0.5, 0, 0}, {1.5, 2, 1}, {-1.5, -2, -2}, {-0.4, -0.0, -1}, {0, 0, 0}, {-0.0, -0.0, -0.0},
      {32767.5, 32768, 32767}, {-32768.5, -32768, -32769}, {2147483647.5, 2147483648, 2147483647},
      // The last halves below 2^52, and whole numbers beyond.
      {0x1p52 - 0.5, 0x1p52, 0x1p52 - 1}, {-0x1p52 + 0.5, -0x1p52, -0x1p52},
      {0x1p52 - 1.5, 0x1p52 - 2, 0x1p52 - 2}, {0x1p52, 0x1p52, 0x1p52}, {0x1p53 + 2, 0x1p53 + 2, 0x1p53 + 2},
      {-1e300, -1e300, -1e300},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundToWhole(c.x), c.rounded) << c.x;
    EXPECT_EQ(std::signbit(RoundToWhole(c.x)), std::signbit(c.rounded)) << c.x;
    EXPECT_EQ(Floor(c.x), c.floor) << c.x;
  }
  EXPECT_TRUE(std::isnan(RoundToWhole(std::nan(""))));
  EXPECT_EQ(RoundToWhole(HUGE_VAL), HUGE_VAL);
}

TEST(NumberTextTest, WritesBlankAndDigits) {
  EXPECT_EQ(NumberText(7), " 7");
  EXPECT_EQ(NumberText(12), " 12");
  EXPECT_EQ(NumberText(0), " 0");
  struct Case {
    int n;
    std::string text;
  } cases[] = {{1, "01"}, {5, "05"}, {9, "09"}, {10, "10"}, {20, "20"}, {99, "99"}, {100, "00"}};
  for (const Case& c : cases) EXPECT_EQ(TwoDigits(c.n), c.text) << c.n;
}

}  // namespace
}  // namespace korva
