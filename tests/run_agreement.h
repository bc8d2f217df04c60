// korva98 --check and --dry-run held against a real run of the same files,
// all in memory with the clock pinned: --check reports an error exactly
// when the run fails, --dry-run writes to standard output the bytes the
// run leaves in the message file (in the work file when the run fails),
// and neither changes or creates a file.
#ifndef KORVA_TESTS_RUN_AGREEMENT_H_
#define KORVA_TESTS_RUN_AGREEMENT_H_

#include <string>

namespace korva {

struct AgreementCase {
  std::string config;    // korva.cfg
  std::string messages;  // the message file
  std::string capacity = "20";
  std::string base = "MAIL";  // the message file is base + ".TXT"
};

// Adds a test failure for every way the three runs disagree.
void ExpectCheckAndDryRunAgree(const AgreementCase& c);

}  // namespace korva

#endif  // KORVA_TESTS_RUN_AGREEMENT_H_
