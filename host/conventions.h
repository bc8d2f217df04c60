// How the program's lines read and end, and how a signal ends it: decided
// once, by the driver (driver/outcome.h), and told to the host first
// thing; everything below the driver that writes such a line takes these
// from there.
#ifndef KORVA_HOST_CONVENTIONS_H_
#define KORVA_HOST_CONVENTIONS_H_

#include <string_view>

namespace korva {

// The texts are string literals of the driver's: they outlive every host.
struct Conventions {
  // Begins each line on standard error: "korva98: ".
  std::string_view program_prefix;
  // Ends each line given to Host::ShowText and friends, and each of a
  // report made for them; the host writes it as the system ends a line.
  std::string_view text_line_end;
  // Ends each screen text's line, as the original system wrote it.
  std::string_view screen_line_end;
  // How the system ends a line of text: on POSIX, on Windows.
  std::string_view posix_line_end;
  std::string_view windows_line_end;
  // A run a signal stops ends by that signal; should raising it again not
  // end the process, the exit status is this plus the signal's number.
  int interrupted_status_base = 0;
};

}  // namespace korva

#endif  // KORVA_HOST_CONVENTIONS_H_
