#include "text/messages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/test_support.h"

namespace korva {
namespace {

// Each text's bytes are its UTF-8 text converted to CP932 (iconv on POSIX,
// the system's code page 932 on Windows), so that the Shift-JIS escapes
// say what their UTF-8 text says.
TEST(MessagesTest, EachTextsBytesAreItsTextInShiftJis) {
  ASSERT_FALSE(AllMessages().empty());
  std::set<std::string_view> names;
  for (const Message& message : AllMessages()) {
    EXPECT_TRUE(names.insert(message.name).second) << message.name << " is listed twice";
    EXPECT_EQ(testing::Sjis(std::string(message.utf8)), message.sjis) << message.name;
  }
}

}  // namespace
}  // namespace korva
