// KORVA98: one whole run, from the banner to the replaced message file.
#ifndef KORVA_DRIVER_KORVA98_H_
#define KORVA_DRIVER_KORVA98_H_

#include "host/host.h"

namespace korva {

// Exit statuses of a run.
inline constexpr int kExitDone = 0;  // also after the usage text
inline constexpr int kExitConfigRejected = 1;
inline constexpr int kExitFatal = 2;
inline constexpr int kExitBadOption = 2;  // an unknown option, with the usage

// Runs the program once on `host` and returns its exit status.
int RunKorva98(Host& host);

}  // namespace korva

#endif  // KORVA_DRIVER_KORVA98_H_
