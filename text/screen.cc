#include "text/screen.h"

#include <string>

namespace korva {

void ShowLine(Host& host, std::string_view line) {
  std::string bytes(line);
  bytes += "\r\n";
  host.Show(bytes);
}

}  // namespace korva
