#include "check/fix_command.h"

namespace korva {
namespace {

// Drops a leading byte-order mark, makes each line end in CR (an LF
// follows from sed), and ends the last line too.
constexpr std::string_view kLineEnds = R"(sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r*$/\r/' -e '$a\' )";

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
  return std::string(kLineEnds) + file + " > " + u8 + " && iconv -f UTF-8 -t CP932 " + u8 +
         " > " + fresh + " && mv -- " + fresh + " " + file + " && rm -- " + u8;
}

std::string CrLfFixCommand(std::string_view name) {
  const std::string file = ShellQuoted(name);
  const std::string fresh = ShellQuoted(std::string(name) + ".new");
  return std::string(kLineEnds) + file + " > " + fresh + " && mv -- " + fresh + " " + file;
}

}  // namespace korva
