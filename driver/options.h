// Options: a first parameter that names one instead of a capacity.
//
// No capacity starts with "--", so a first parameter that does is an option
// (known or not); "-h" and "/?" are the two short spellings of help. Every
// other command tail keeps its meaning: capacity in its first two bytes,
// the file from the fourth.
#ifndef KORVA_DRIVER_OPTIONS_H_
#define KORVA_DRIVER_OPTIONS_H_

#include <string_view>

namespace korva {

enum class Action {
  kRun,            // no option: the parameters are the command tail
  kHelp,           // --help, -h, /?
  kVersion,        // --version
  kCheck,          // --check cc name: findings, nothing changed
  kDryRun,         // --dry-run cc name: the signed text to standard output, nothing changed
  kUnknownOption,  // any other first parameter starting with "--"
};

struct Options {
  Action action = Action::kRun;
  std::string_view option;  // the option as given, "" for kRun
  std::string_view rest;    // the parameters after the option (all of them for kRun)
};

// Reads the option, if any, at the start of `parameters` (the program's
// parameters joined with single blanks). The option is the first word, after
// leading blanks, matched exactly.
Options ReadOptions(std::string_view parameters);

}  // namespace korva

#endif  // KORVA_DRIVER_OPTIONS_H_
