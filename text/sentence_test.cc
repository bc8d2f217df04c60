#include "text/sentence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korva {
namespace {

TEST(SentenceTest, HolesAreFilledByPosition) {
  struct Case {
    std::string pattern;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"no holes", "no holes"},
      {"%1$s", "A"},
      {"%1$s and %2$s", "A and B"},
      {"%2$s before %1$s", "B before A"},
      {"%1$s twice: %1$s", "A twice: A"},
      {"100%% sure of %3$s", "100% sure of C"},
      // Holes without a value, or not holes at all, stay as written.
      {"%4$s", "%4$s"},
      {"%0$s", "%0$s"},
      {"%d and %s", "%d and %s"},
      {"ends in %", "ends in %"},
      {"ends in %1$", "ends in %1$"},
      // Shift-JIS bytes around the holes pass as they are, even a trail
      // byte that is "%"'s neighbour.
      {"\x83t\x83@%1$s\x82\xF0", "\x83t\x83@" "A\x82\xF0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sentence(c.pattern, {"A", "B", "C"}), c.expected) << c.pattern;
  }
}

TEST(SentenceTest, AValueIsNeverReadAsAPattern) {
  EXPECT_EQ(Sentence("[%1$s] [%2$s]", {"%2$s", "100%%"}), "[%2$s] [100%%]");
}

}  // namespace
}  // namespace korva
