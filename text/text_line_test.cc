#include "text/text_line.h"

#include <gtest/gtest.h>

#include "tests/range_ends.h"
#include "text/fatal_error.h"

namespace korva {
namespace {

// 漢 is 0x8A 0xBF, 字 is 0x8E 0x9A, ア 0x83 0x41, ヂ 0x83 0x61, ソ 0x83 0x5C.
const std::string kKan = "\x8A\xBF";
const std::string kJi = "\x8E\x9A";

TEST(CharLengthTest, CountsCharactersNotBytes) {
  struct Case {
    std::string s;
    int length;
  } cases[] = {
      {"", 0},
      {"AB", 2},
      {"AB" + kKan, 3},
      {"AB\x82", 2},                 // a lone lead byte at the end is not counted
      {"\xB6\xC0\xB6\xC5", 4},       // half-width katakana are single bytes
      {"\x83\x5C\x83\x5C", 2},       // ソソ
      {"\x81\x40" "A", 2},           // full-width blank then A
  };
  for (const Case& c : cases) EXPECT_EQ(CharLength(c.s), c.length) << c.s;
}

TEST(CharSliceTest, NeverSplitsADoubleByteCharacter) {
  struct Case {
    std::string s;
    int start;
    int count;
    std::string slice;
  } cases[] = {
      {"AB" + kKan + kJi, 3, 1, kKan},
      {"AB" + kKan + kJi, 2, 2, "B" + kKan},
      {"AB" + kKan + kJi, 3, kToEnd, kKan + kJi},
      {"AB", 5, 1, ""},
      {"AB", 1, 0, ""},
      {"AB", 2, 9, "B"},
      {"AB\x82", 3, 1, "\x82"},  // the lone lead byte comes back as a character
      {"", 1, 1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CharSlice(c.s, c.start, c.count), c.slice) << c.s << " " << c.start << " " << c.count;
  }
}

TEST(CharSliceTest, StartBelowOneOrNegativeCountIsError5) {
  for (auto [start, count] : {std::pair{0, 1}, std::pair{1, -1}, std::pair{-3, 2}}) {
    try {
      CharSlice("ABC", start, count);
      ADD_FAILURE() << "no failure for " << start << "," << count;
    } catch (const FatalError& error) {
      EXPECT_EQ(error.code(), 5);
    }
  }
}

TEST(ByteSliceTest, CountsBytes) {
  EXPECT_EQ(ByteSlice("20 MAIL.TXT", 4), "MAIL.TXT");
  EXPECT_EQ(ByteSlice("01FOO", 3), "FOO");
  EXPECT_EQ(ByteSlice("AB", 3), "");
  EXPECT_EQ(ByteSlice(kKan + "A", 2, 1), "\xBF");  // bytes, so a character can be cut
  EXPECT_EQ(Left("ABC", 2), "AB");
  EXPECT_EQ(Left("A", 2), "A");
  EXPECT_EQ(Right("ABC", 2), "BC");
  EXPECT_EQ(Right("ABC", 9), "ABC");
  EXPECT_EQ(FindByte("MAIL.TXT", "."), 5);
  EXPECT_EQ(FindByte("A.B.C", "."), 2);
  EXPECT_EQ(FindByte("NOEXT", "."), 0);
  EXPECT_THROW(ByteSlice("AB", 0), FatalError);
}

TEST(UpperCaseTest, FoldsAsciiAndFullWidthLettersOnly) {
  struct Case {
    std::string s;
    std::string upper;
  } cases[] = {
      // ａｂc;def -> ＡＢC;DEF
      {"\x82\x81\x82\x82" "c;def", "\x82\x60\x82\x61" "C;DEF"},
      {"\x82\x9A", "\x82\x79"},                   // ｚ -> Ｚ
      {"\xB6\xC0\xB6\xC5", "\xB6\xC0\xB6\xC5"},   // ｶﾀｶﾅ unchanged
      {kKan + kJi, kKan + kJi},                   // 漢字 unchanged
      {"\x83\x41\x83\x61", "\x83\x41\x83\x61"},   // ア ヂ keep their second bytes
      {"a\x83", "A\x83"},                         // a lone lead byte at the end
      {"/es", "/ES"},
      {"_mail_", "_MAIL_"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpperCase(c.s), c.upper) << c.s;
    EXPECT_TRUE(EqualIgnoringCase(c.s, c.upper)) << c.s;
  }
}

TEST(UpperCaseTest, RangeEnds) {
  for (const auto& end : range_ends::kLeadByteEnds) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(end.byte)));
    // After a lead byte, "a" is a second byte and "b" the next character.
    const std::string s = std::string(1, end.byte) + "ab";
    const std::string upper = std::string(1, end.byte) + (end.lead ? "aB" : "AB");
    EXPECT_EQ(UpperCase(s), upper);
    EXPECT_TRUE(EqualIgnoringCase(s, upper));
    EXPECT_EQ(EqualIgnoringCase(s, std::string(1, end.byte) + "AB"), !end.lead);
    EXPECT_EQ(CharLength(s), end.lead ? 2 : 3);
  }
  for (const auto& end : range_ends::kAsciiCaseEnds) {
    const std::string s(1, end.c);
    EXPECT_EQ(UpperCase(s), std::string(1, end.upper)) << s;
    EXPECT_TRUE(EqualIgnoringCase(s, std::string(1, end.upper))) << s;
  }
  for (const auto& end : range_ends::kFullWidthEnds) {
    EXPECT_EQ(UpperCase(end.c), end.upper) << end.c;
    EXPECT_TRUE(EqualIgnoringCase(end.c, end.upper)) << end.c;
  }
  // The bytes beside the letters are not letters of the other case.
  EXPECT_FALSE(EqualIgnoringCase("`", "@"));
  EXPECT_FALSE(EqualIgnoringCase("{", "["));
  EXPECT_FALSE(EqualIgnoringCase("\x82\x80", "\x82\x5F"));
  EXPECT_FALSE(EqualIgnoringCase("\x82\x9B", "\x82\x7A"));
}

TEST(EqualIgnoringCaseTest, FollowsEachStringsOwnCharacters) {
  EXPECT_TRUE(EqualIgnoringCase("board", "BOARD"));
  EXPECT_FALSE(EqualIgnoringCase("board", "BOAR"));
  EXPECT_FALSE(EqualIgnoringCase("\x83\x61", "\x83\x41"));  // ヂ is not ア
  // In "\x83a" the a is a second byte; in "Xa" it is a letter.
  EXPECT_FALSE(EqualIgnoringCase("\x83" "a", "\x83" "A"));
  EXPECT_TRUE(EqualIgnoringCase("", ""));
}

// ASCII bytes are compared as they are until either string has a byte
// above 0x7F; from there both are read character by character.
TEST(EqualIgnoringCaseTest, AnAsciiStartThenCharacters) {
  EXPECT_TRUE(EqualIgnoringCase("ab\x82\x81", "AB\x82\x60"));  // ａ after ASCII is Ａ
  EXPECT_FALSE(EqualIgnoringCase("ab\x83" "a", "AB\x83" "A"));   // a second byte is no letter
  EXPECT_TRUE(EqualIgnoringCase("a\x80" "a", "A\x80" "A"));      // 0x80 leads no character
  EXPECT_FALSE(EqualIgnoringCase("a\x83" "a", "AXA"));
  EXPECT_FALSE(EqualIgnoringCase("AXA", "a\x83" "a"));
  EXPECT_TRUE(EqualIgnoringCase("\x7F@`", "\x7F@`"));
  EXPECT_FALSE(EqualIgnoringCase("ab\x82\x81" "c", "AB\x82\x60" "D"));  // after the change back
  EXPECT_TRUE(EqualIgnoringCase("ab\x82\x81" "c", "AB\x82\x60" "C"));
}

TEST(ConcatTest, RefusesToPassTheLineLimit) {
  std::string half(kMaxTextLine / 2, 'x');
  EXPECT_EQ(Concat(half, half + "y").size(), kMaxTextLine);
  try {
    Concat(half + "y", half + "y");
    ADD_FAILURE();
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code(), 5);
  }
}

TEST(ConcatTest, LengthsAtTheLimit) {
  for (std::size_t length : {32766u, 32767u, 32768u}) {
    const std::string a(length - 1, 'x');
    if (length <= kMaxTextLine) {
      EXPECT_EQ(Concat(a, "y").size(), length);
      EXPECT_EQ(Concat("", a + "y").size(), length);
    } else {
      EXPECT_THROW(Concat(a, "y"), FatalError) << length;
      EXPECT_THROW(Concat(a + "y", ""), FatalError) << length;
    }
  }
}

}  // namespace
}  // namespace korva
