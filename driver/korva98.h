// KORVA98: one whole run, from the banner to the replaced message file.
#ifndef KORVA_DRIVER_KORVA98_H_
#define KORVA_DRIVER_KORVA98_H_

#include "driver/outcome.h"  // the exit statuses
#include "host/host.h"

namespace korva {

// Runs the program once on `host` and returns its exit status.
int RunKorva98(Host& host);

}  // namespace korva

#endif  // KORVA_DRIVER_KORVA98_H_
