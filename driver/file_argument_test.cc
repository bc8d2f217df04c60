/*
 * Runs a table of arguments through SplitFileArgument and compares all three parts, printing the
 * argument on a mismatch.
 */
#include "driver/file_argument.h"

#include <gtest/gtest.h>

#include <string>

namespace korva {
namespace {

// In the last case the second byte of ソ is 0x5C, the same as "\". A plain byte search for the last
// separator would cut that character in half.
TEST(FileArgumentTest, SplitsThePathThenTheName) {
  struct Case {
    std::string argument;
    std::string path;
    std::string file;
    std::string base;
  } cases[] = {
      {"MAIL.TXT", "", "MAIL.TXT", "MAIL"},
      {"B:\\DATA\\MAIL.TXT", "B:\\DATA\\", "MAIL.TXT", "MAIL"},
      {"sub/MA IL.TXT", "sub/", "MAIL.TXT", "MAIL"},  // blanks out of the name only
      {"D I R/MAIL", "D I R/", "MAIL", "MAIL"},
      {"A.B.C", "", "A.B.C", "A"},
      {"", "", "", ""},
      {"\x83\x5C\\\x83\x5C.TXT", "\x83\x5C\\", "\x83\x5C.TXT", "\x83\x5C"},  // ソ\ソ.TXT
  };
  for (const Case& c : cases) {
    const FileArgument split = SplitFileArgument(c.argument);
    EXPECT_EQ(split.path, c.path) << c.argument;
    EXPECT_EQ(split.file, c.file) << c.argument;
    EXPECT_EQ(split.base, c.base) << c.argument;
  }
}

}  // namespace
}  // namespace korva
