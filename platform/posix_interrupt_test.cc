#include "platform/posix_interrupt.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/test_support.h"

namespace korva {
namespace {

// Stored as Shift-JIS bytes; written here as UTF-8 and converted, so a
// wrong byte on either side shows.
TEST(InterruptTest, TheLinesTextsAreTheirBytes) {
  EXPECT_EQ(InterruptedText(), testing::Sjis("シグナルで中断しました"));
  EXPECT_EQ(InterruptedAfterReplaceText(),
            testing::Sjis("シグナルで中断しました(置き換えは済んでいます)"));
}

// Held back, a signal waits; it is handled once they are let through.
TEST(InterruptTest, SignalsHeldBackWait) {
  struct sigaction saved;
  struct sigaction counting {};
  static volatile sig_atomic_t seen = 0;
  counting.sa_handler = [](int) { seen = seen + 1; };
  ASSERT_EQ(sigaction(SIGHUP, &counting, &saved), 0);
  {
    InterruptsHeld held;
    raise(SIGHUP);
    EXPECT_EQ(seen, 0);
  }
  EXPECT_EQ(seen, 1);
  sigaction(SIGHUP, &saved, nullptr);
}

}  // namespace
}  // namespace korva
