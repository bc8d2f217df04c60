// What only the Windows tests run the tool through, besides the shared
// test support.
#ifndef KORVA_TESTS_WIN32_TEST_SUPPORT_H_
#define KORVA_TESTS_WIN32_TEST_SUPPORT_H_

#include <string>

#include "tests/scratch_dir.h"
#include "tests/test_support.h"

namespace korva::testing {

// `cmd /c korva98 LINE` in `dir`, as typed at the prompt: cmd opens the
// files LINE redirects to (">> MAIL.TXT") its own way, as a Unix shell
// under Wine does not. Standard error is read as RunTool reads it, and so
// is standard output where LINE does not redirect it.
ToolRun RunToolInCmd(const ScratchDir& dir, const std::string& line);

}  // namespace korva::testing

#endif  // KORVA_TESTS_WIN32_TEST_SUPPORT_H_
