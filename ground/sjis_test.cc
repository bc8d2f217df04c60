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

}  // namespace
}  // namespace korva
