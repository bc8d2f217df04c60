#include "check/fix_command.h"

#include <string>

#include "ground/byte_order_mark.h"

namespace korva {
namespace {

// Drops a leading byte-order mark, makes each line end in CR (an LF
// follows from sed), and ends the last line too.
std::string LineEnds() {
  return std::string(R"(sed -e '1s/^)") + std::string(kByteOrderMarkEscaped) +
         R"(//' -e 's/\r*$/\r/' -e '$a\' )";
}

}  // namespace

std::string ShellQuoted(std::string_view name) {
  std::string quoted = "'";
  for (char c : name) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted += "'";
}

std::string Utf8FixCommand(std::string_view name) {
  const std::string file = ShellQuoted(name);
  const std::string u8 = ShellQuoted(std::string(name) + ".u8");
  const std::string fresh = ShellQuoted(std::string(name) + ".new");
  return LineEnds() + file + " > " + u8 + " && iconv -f UTF-8 -t CP932 " + u8 +
         " > " + fresh + " && mv -- " + fresh + " " + file + " && rm -- " + u8;
}

std::string CrLfFixCommand(std::string_view name) {
  const std::string file = ShellQuoted(name);
  const std::string fresh = ShellQuoted(std::string(name) + ".new");
  return LineEnds() + file + " > " + fresh + " && mv -- " + fresh + " " + file;
}

}  // namespace korva
