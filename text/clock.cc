/*
 * Rounds to the nearest second: 59.50 becomes 60, then 0.
 */
#include "text/clock.h"

namespace korva {

int Seconds(const ClockReading& now) {
  int second = now.second + (now.hundredths >= 50 ? 1 : 0);
  return second % 60;
}

}  // namespace korva
