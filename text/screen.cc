/*
 * Adds the host's line end to a line before showing it, and swaps line ends in one pass.
 */
#include "text/screen.h"

#include <algorithm>
#include <string>

namespace korva {

int ShowLine(Host& host, std::string_view line) {
  std::string bytes(line);
  bytes += host.conventions().screen_line_end;
  return host.Show(bytes);
}

std::string Relined(std::string_view lines, std::string_view from, std::string_view to) {
  // An empty `from` would match at `at` itself, and the loop would never advance.
  if (from == to || from.empty()) return std::string(lines);
  std::string relined;
  relined.reserve(lines.size() + lines.size() / 16);
  for (std::size_t at = 0; at < lines.size();) {
    // A failed find gives npos, cut here to the end.
    const std::size_t end = std::min(lines.find(from, at), lines.size());
    relined.append(lines.substr(at, end - at));
    if (end == lines.size()) break;
    relined.append(to);
    at = end + from.size();
  }
  return relined;
}

}  // namespace korva
