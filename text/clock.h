// The clock as the random source is seeded from it.
#ifndef KORVA_TEXT_CLOCK_H_
#define KORVA_TEXT_CLOCK_H_

#include "ground/host_types.h"

namespace korva {

// The seconds of the time of day, 0-59, as read in the form hh:mm:ss:
// hundredths of 50 or more round the second up, carrying into the minute.
int Seconds(const ClockReading& now);

}  // namespace korva

#endif  // KORVA_TEXT_CLOCK_H_
