/*
 * Checks S_GETPAT on a table of arguments: path and file must together give back the argument, cut
 * after its last separator.
 */
#include "driver/s_getpat.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

TEST(SGetpatTest, SplitsAfterTheLastSeparator) {
  struct Case {
    std::string argument;
    std::string path;
    // In "DATA/SUB\MAIL.TXT" the split moves from 5 to 9, so the path takes nine bytes.
    std::string file;
  } cases[] = {
      {"B:\\DATA\\MAIL.TXT", "B:\\DATA\\", "MAIL.TXT"},
      {"A:MAIL.TXT", "A:", "MAIL.TXT"},
      {"MAIL.TXT", "", "MAIL.TXT"},
      {"", "", ""},
      {"C:\\DIR\\", "C:\\DIR\\", ""},
      {"/TMP/X/MAIL.TXT", "/TMP/X/", "MAIL.TXT"},
      {"DATA/SUB\\MAIL.TXT", "DATA/SUB\\", "MAIL.TXT"},
      {"\x83\x5C\\\x83\x5C.TXT", "\x83\x5C\\", "\x83\x5C.TXT"},  // ソ\ソ.TXT
      {"\x83\x5C.TXT", "", "\x83\x5C.TXT"},                      // ソ holds 0x5C
      {"DIR\\AB\x82", "DIR\\", "AB\x82"},                        // lone lead byte kept
  };
  for (const Case& c : cases) {
    // A copy, because the call erases the path from its first argument.
    TextLine file = c.argument;
    TextLine path = "stale";
    S_GETPAT(file, path);
    EXPECT_EQ(path, c.path) << c.argument;
    EXPECT_EQ(file, c.file) << c.argument;
  }
}

}  // namespace
}  // namespace korva
