/*
 * Checks S_FDEV on a table of names, comparing all three strings it writes, with double-byte
 * characters and a cut-off one among the cases.
 */
#include "driver/s_fdev.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

TEST(SFdevTest, DropsBlanksAndSplitsAtTheFirstDot) {
  struct Case {
    std::string name;
    std::string file;
    std::string base;
    // "MA IL.TXT  " is squeezed to "MAIL.TXT" first, so the dot is the fifth byte and the base the
    // four before it.
    std::string ext;
  } cases[] = {
      {"MAIL.TXT", "MAIL.TXT", "MAIL", "TXT"},
      {"A.B.C", "A.B.C", "A", "B.C"},
      {"NOEXT", "NOEXT", "NOEXT", ""},
      {".X", ".X", "", "X"},
      {"MA IL.TXT  ", "MAIL.TXT", "MAIL", "TXT"},
      {"", "", "", ""},
      {"A\x81\x40" "B.T", "A\x81\x40" "B.T", "A\x81\x40" "B", "T"},  // full-width blank stays
      {"AB\x82", "AB", "AB", ""},                                    // lone lead byte dropped
      {"\x83\x5C .T", "\x83\x5C.T", "\x83\x5C", "T"},
  };
  for (const Case& c : cases) {
    TextLine file = c.name;
    // Old text shows that both outputs are overwritten, even with an empty result.
    TextLine base = "stale";
    TextLine ext = "stale";
    S_FDEV(base, ext, file);
    EXPECT_EQ(file, c.file) << c.name;
    EXPECT_EQ(base, c.base) << c.name;
    EXPECT_EQ(ext, c.ext) << c.name;
  }
}

}  // namespace
}  // namespace korva
