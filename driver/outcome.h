// How the program meets whoever started it: the prefix of its lines on
// standard error, its exit statuses, the line ends of what it writes and
// how a signal ends it. Each is decided here alone: the host is told the
// conventions first thing (host/conventions.h) and what lies below the
// driver takes them from there.
#ifndef KORVA_DRIVER_OUTCOME_H_
#define KORVA_DRIVER_OUTCOME_H_

#include <string>
#include <string_view>

#include "check/findings.h"
#include "host/conventions.h"

namespace korva {

inline constexpr Conventions kConventions{
    .program_prefix = "korva98: ",
    .text_line_end = "\n",
    .screen_line_end = "\r\n",
    .posix_line_end = "\n",
    .windows_line_end = "\r\n",
    // As a shell shows a signal's end: 128 + n.
    .interrupted_status_base = 128,
};

// The program's name, as --version shows it: the prefix without its ": ".
inline constexpr std::string_view kProgramName =
    kConventions.program_prefix.substr(0, kConventions.program_prefix.find(':'));

// Exit statuses.
inline constexpr int kExitDone = 0;  // also after the usage text, and a check that found nothing
inline constexpr int kExitConfigRejected = 1;
inline constexpr int kExitWarnings = 1;   // a check that found warnings only
inline constexpr int kExitFatal = 2;      // also a check that found an error: a run would fail
inline constexpr int kExitBadOption = 2;  // an unknown option, with the usage

// The exit status of --check, from the severities of what it found.
int CheckExitStatus(const Findings& findings);

// A line for standard error: "korva98: SUBJECT: TEXT", or "korva98: TEXT"
// when there is no subject.
std::string ProgramLine(std::string_view subject, std::string_view text);

}  // namespace korva

#endif  // KORVA_DRIVER_OUTCOME_H_
