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

}  // namespace
}  // namespace korva
