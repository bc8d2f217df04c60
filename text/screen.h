// Lines on the screen.
#ifndef KORVA_TEXT_SCREEN_H_
#define KORVA_TEXT_SCREEN_H_

#include <string_view>

#include "host/host.h"

namespace korva {

// Writes `line` (Shift-JIS) and CR LF to standard output; 0 or the error
// number.
int ShowLine(Host& host, std::string_view line);

}  // namespace korva

#endif  // KORVA_TEXT_SCREEN_H_
