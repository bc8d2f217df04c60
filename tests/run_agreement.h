// korva98 --check and --dry-run held against a real run of the same files,
// all in memory with the clock pinned: --check reports an error exactly
// when the run fails, --dry-run writes to standard output the bytes the
// run leaves in the message file (in the work file when the run fails) and
// its screen to standard error, and neither changes or creates a file.
// Used by the tests and the fuzz target.
#ifndef KORVA_TESTS_RUN_AGREEMENT_H_
#define KORVA_TESTS_RUN_AGREEMENT_H_

#include <string>
#include <vector>

namespace korva {

struct AgreementCase {
  std::string config;    // korva.cfg
  std::string messages;  // the message file
  std::string capacity = "20";
  std::string base = "MAIL";  // the message file is base + ".TXT"
};

// How the three runs disagree, one line each; empty when they agree.
std::vector<std::string> RunDisagreements(const AgreementCase& c);

}  // namespace korva

#endif  // KORVA_TESTS_RUN_AGREEMENT_H_
