#include "ground/sjis.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/range_ends.h"

namespace korva {
namespace {

using range_ends::kAsciiCaseEnds;
using range_ends::kFullWidthEnds;
using range_ends::kLeadByteEnds;

TEST(LeadByteTest, RangeEnds) {
  for (const auto& end : kLeadByteEnds) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(end.byte)));
    EXPECT_EQ(IsLeadByte(static_cast<unsigned char>(end.byte)), end.lead);
    const std::string with_next = std::string(1, end.byte) + "a";
    EXPECT_EQ(CharWidthAt(with_next, 0), end.lead ? 2u : 1u);
    // Alone at the end, a lead byte is one byte.
    EXPECT_EQ(CharWidthAt(std::string(1, end.byte), 0), 1u);
  }
  EXPECT_FALSE(IsLeadByte(0x00));
  EXPECT_FALSE(IsLeadByte(0x7F));
  EXPECT_FALSE(IsLeadByte(0xFF));
}

TEST(TrailByteTest, RangeEnds) {
  const struct {
    unsigned char byte;
    bool trail;
  } cases[] = {
      {0x3F, false}, {0x40, true}, {0x7E, true}, {0x7F, false},
      {0x80, true},  {0xFC, true}, {0xFD, false}, {0x0A, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsTrailByte(c.byte), c.trail) << static_cast<int>(c.byte);
}

TEST(AsciiUpperTest, LettersOnly) {
  for (const auto& end : kAsciiCaseEnds) EXPECT_EQ(AsciiUpper(end.c), end.upper) << end.c;
  for (const auto& end : kLeadByteEnds) EXPECT_EQ(AsciiUpper(end.byte), end.byte);
  // Latin-1 á is no ASCII letter, though it is a letter plus 0x80.
  EXPECT_EQ(AsciiUpper('\xE1'), '\xE1');
}

TEST(UpperCaseAsciiLettersTest, SecondBytesAndFullWidthLettersStay) {
  for (const auto& end : kLeadByteEnds) {
    std::string s = std::string(1, end.byte) + "a" + "b";
    UpperCaseAsciiLetters(s);
    // After a lead byte the "a" is a second byte; the "b" is a letter.
    EXPECT_EQ(s, std::string(1, end.byte) + (end.lead ? "aB" : "AB"))
        << static_cast<int>(static_cast<unsigned char>(end.byte));
  }
  for (const auto& end : kAsciiCaseEnds) {
    std::string s(1, end.c);
    UpperCaseAsciiLetters(s);
    EXPECT_EQ(s, std::string(1, end.upper));
  }
  for (const auto& end : kFullWidthEnds) {
    std::string s = end.c;
    UpperCaseAsciiLetters(s);
    EXPECT_EQ(s, end.c);
  }
  std::string lone = "a\x81";
  UpperCaseAsciiLetters(lone);
  EXPECT_EQ(lone, "A\x81");
}

TEST(ValidShiftJisTest, SingleBytesAndPairs) {
  const struct {
    unsigned char byte;
    bool single;
  } singles[] = {
      {0x00, true},  {0x7F, true},  {0x80, false}, {0x81, false}, {0x9F, false}, {0xA0, false},
      {0xA1, true},  {0xDF, true},  {0xE0, false}, {0xFC, false}, {0xFD, false}, {0xFF, false},
  };
  for (const auto& c : singles) {
    EXPECT_EQ(IsSingleByteChar(c.byte), c.single) << static_cast<int>(c.byte);
    const std::string alone(1, static_cast<char>(c.byte));
    EXPECT_EQ(IsValidShiftJis(alone), c.single) << static_cast<int>(c.byte);
  }
  const struct {
    std::string s;
    std::size_t width_at_0;
    bool valid;
  } cases[] = {
      {"", 0, true},
      {"\x81\x40", 2, true},    // the first lead byte, the first trail byte
      {"\xFC\xFC", 2, true},    // the last of each
      {"\x9F\x7E", 2, true},
      {"\xE0\x80", 2, true},
      {"\x81\x3F", 0, false},   // below the trail bytes
      {"\x81\x7F", 0, false},   // the gap among them
      {"\x81\xFD", 0, false},   // above them
      {"\x82", 0, false},       // a lead byte that ends the text
      {"a\x82\xA0" "b", 1, true},
      {"\xB1\x80", 1, false},   // 0x80 alone after a kana
      {"\x82\xA0\xFD", 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.s));
    if (!c.s.empty()) {
      EXPECT_EQ(ValidCharWidthAt(c.s, 0), c.width_at_0);
    }
    EXPECT_EQ(IsValidShiftJis(c.s), c.valid);
  }
}

// The letter test ignoring case is AsciiUpper's case, for every byte and
// every letter.
TEST(LetterIgnoringCaseTest, AgreesWithAsciiUpperForEveryByte) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    EXPECT_EQ(IsAsciiLetter(c), (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) << byte;
    for (char upper = 'A'; upper <= 'Z'; ++upper) {
      ASSERT_EQ(IsLetterIgnoringCase(c, upper), AsciiUpper(c) == upper) << byte << " " << upper;
    }
    // Folded, a byte is a lower-case letter just when it was a letter.
    const char folded = FoldedLetter(c);
    EXPECT_EQ(folded >= 'a' && folded <= 'z', IsAsciiLetter(c)) << byte;
  }
}

}  // namespace
}  // namespace korva
