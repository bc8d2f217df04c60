#include "text/command_tail.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace korva
