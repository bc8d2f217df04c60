#include "text/command_tail.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/range_ends.h"

namespace korva {
namespace {

TEST(CommandTailTest, ReadsParametersAsADosTail) {
  struct Case {
    std::string parameters;
    std::string tail;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"20 mail.txt", "20 MAIL.TXT"},
      {"  05 b:\\data\\mail.txt", "05 B:\\DATA\\MAIL.TXT"},
      {"20 x  ", "20 X  "},                 // trailing blanks stay
      {"\t20", "\t20"},                     // only 0x20 is skipped
      {"20 a\rb", "20 A"},                  // cut at CR
      {std::string("20 a\0b", 6), "20 A"},  // cut at NUL
      {"20 \x83\x61" "a", "20 \x83\x61" "A"},  // ヂ keeps its second byte
  };
  for (const Case& c : cases) EXPECT_EQ(CommandTail(c.parameters), c.tail) << c.parameters;
}

TEST(CommandTailTest, RangeEnds) {
  for (const auto& end : range_ends::kLeadByteEnds) {
    // After a lead byte, "a" is a second byte and "b" the next character.
    EXPECT_EQ(CommandTail("20 " + std::string(1, end.byte) + "ab"),
              "20 " + std::string(1, end.byte) + (end.lead ? "aB" : "AB"))
        << static_cast<int>(static_cast<unsigned char>(end.byte));
  }
  for (const auto& end : range_ends::kAsciiCaseEnds) {
    EXPECT_EQ(CommandTail(std::string(1, end.c)), std::string(1, end.upper)) << end.c;
  }
  // The tail upper-cases ASCII only: full-width letters stay.
  for (const auto& end : range_ends::kFullWidthEnds) {
    EXPECT_EQ(CommandTail("20 " + end.c), "20 " + end.c) << end.c;
  }
}

// The parts at both ends of each one's reach: a tail too short for the
// capacity, one that ends right before the file argument, one whose file
// argument is one byte; a capacity typed with one character, or three.
TEST(CommandTailTest, EachPartLiesWhereTheLayoutPutsIt) {
  struct Case {
    std::string tail;
    std::string capacity;
    bool holds_file;
    std::string file;
    bool fills_its_place;
  } cases[] = {
      {"", "", false, "", true},
      {"2", "2", false, "", true},
      {"20", "20", false, "", true},
      {"20 ", "20", false, "", true},
      {"20 M", "20", true, "M", true},
      {"20 MAIL.TXT", "20", true, "MAIL.TXT", true},
      {"20XMAIL.TXT", "20", true, "MAIL.TXT", false},  // the third byte goes, whatever it is
      {"5 MAIL.TXT", "5 ", true, "AIL.TXT", false},    // the capacity typed with one character
      {"205 MAIL.TXT", "20", true, " MAIL.TXT", false},
      {"\x95\x5C MAIL", "\x95\x5C", true, "MAIL", true},  // a double-byte character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(CapacityPart(c.tail), c.capacity);
    EXPECT_EQ(HoldsFileArgument(c.tail), c.holds_file);
    EXPECT_EQ(FileArgumentPart(c.tail), c.file);
    EXPECT_EQ(CapacityFillsItsPlace(c.tail), c.fills_its_place);
  }
}

}  // namespace
}  // namespace korva
