// The host of the system the program was built for. Each host provides
// this in its own files; the build takes the one it is for.
#ifndef KORVA_PLATFORM_SYSTEM_HOST_H_
#define KORVA_PLATFORM_SYSTEM_HOST_H_

#include <memory>

#include "host/host.h"

namespace korva {

// Made once, first thing in main: `argc` and `argv` as main got them (a
// host that has the command line from elsewhere ignores them).
std::unique_ptr<Host> MakeSystemHost(int argc, const char* const* argv);

}  // namespace korva

#endif  // KORVA_PLATFORM_SYSTEM_HOST_H_
