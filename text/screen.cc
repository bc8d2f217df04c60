/*
 * Sends the line and its CR LF in one Show call.
 */
#include "text/screen.h"

#include <string>

namespace korva {

int ShowLine(Host& host, std::string_view line) {
  std::string bytes(line);
  bytes += "\r\n";
  return host.Show(bytes);
}

}  // namespace korva
