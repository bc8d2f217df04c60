/*
 * Checks both sides of the rounding limit, 49 and 50 hundredths, and the wrap to 0, within the
 * hour and at midnight.
 */
#include "text/clock.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

TEST(SecondsTest, HundredthsOfFiftyOrMoreRoundUp) {
  struct Case {
    ClockReading now;
    int seconds;
  } cases[] = {
      {{12, 0, 7, 0}, 7},
      {{12, 0, 7, 49}, 7},
      {{12, 0, 7, 50}, 8},
      {{12, 0, 59, 50}, 0},  // carries into the next minute
      {{23, 59, 59, 99}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Seconds(c.now), c.seconds);
}

}  // namespace
}  // namespace korva
