// The shell commands --check gives to fix a file's encoding and line ends:
// each step writes a file of its own, chained with &&, so that a step that
// fails leaves the file as it was.
#ifndef KORVA_CHECK_FIX_COMMAND_H_
#define KORVA_CHECK_FIX_COMMAND_H_

#include <string>
#include <string_view>

namespace korva {

// `name` in single quotes for a POSIX shell, a quote in it as '\''.
std::string ShellQuoted(std::string_view name);

// Converts the UTF-8 file `name` to CP932, drops a byte-order mark and ends
// every line in CR LF, the last one too.
std::string Utf8FixCommand(std::string_view name);

// Ends every line of the Shift-JIS file `name` in CR LF, the last one too.
std::string CrLfFixCommand(std::string_view name);

}  // namespace korva

#endif  // KORVA_CHECK_FIX_COMMAND_H_
