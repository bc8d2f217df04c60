// Lines on the screen.
#ifndef KORVA_TEXT_SCREEN_H_
#define KORVA_TEXT_SCREEN_H_

#include <string>
#include <string_view>

#include "host/host.h"

namespace korva {

// Writes `line` (Shift-JIS) and the screen's line end (CR LF, as the
// host's conventions give it) to standard output; 0 or the error number.
int ShowLine(Host& host, std::string_view line);

// `lines` with each `from` that ends a line made `to`: the lines of text
// the driver ends as the host interface has them, ended as the system
// ends them. `from` must not be empty.
std::string Relined(std::string_view lines, std::string_view from, std::string_view to);

}  // namespace korva

#endif  // KORVA_TEXT_SCREEN_H_
