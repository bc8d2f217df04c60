/*
 * Maps check findings to an exit status and builds standard-error lines.
 */
#include "driver/outcome.h"

namespace korva {

int CheckExitStatus(const Findings& findings) {
  // Errors go first: 3 warnings with 1 error give 2.
  if (findings.errors() > 0) return kExitFatal;
  return findings.warnings() > 0 ? kExitWarnings : kExitDone;
}

std::string ProgramLine(std::string_view subject, std::string_view text) {
  std::string line(kConventions.program_prefix);
  // An empty subject would otherwise leave a stray ": ".
  if (!subject.empty()) {
    line.append(subject);
    line.append(": ");
  }
  line.append(text);
  return line;
}

}  // namespace korva
