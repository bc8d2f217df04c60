// korva98 --dry-run where standard output is a POSIX device.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/test_support.h"

namespace korva::testing {
namespace {

// Standard output that takes nothing (a full disk) fails the dry run as a
// failed write fails a run: the report names the error and standard
// output, not the work file the dry run never makes, and still no file is
// changed.
TEST(PosixDryRunTest, AFailedWriteToStandardOutputIsReported) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  ScratchDir dir;
  dir.Put("korva.cfg", ExampleFile("korva.cfg"));
  dir.Put("MAIL.TXT", ExampleFile("MAIL.TXT"));
  const std::string command = "cd '" + dir.path() + "' && LC_ALL=C '" KORVA_EXE
                              "' --dry-run 20 MAIL.TXT > /dev/full 2> errors < /dev/null";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  const std::string errors = dir.Bytes("errors");
  EXPECT_NE(errors.find(ErrorLine("korva98: standard output: Disk full(ERR=61)")),
            std::string::npos)
      << errors;
  EXPECT_EQ(errors.find("MAIL.tmp"), std::string::npos) << errors;
  EXPECT_EQ(dir.Bytes("MAIL.TXT"), ExampleFile("MAIL.TXT"));
  EXPECT_FALSE(dir.Has("MAIL.tmp"));
}

// Each option's output that cannot be written fails the option, with a
// line naming standard output; a real run goes on without its banner and
// says so.
TEST(PosixDryRunTest, OutputThatCannotBeWrittenIsToldOnStandardError) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const std::string full = ErrorLine("korva98: standard output: Disk full(ERR=61)");
  const struct {
    std::string args;
    int status;
  } cases[] = {
      {"--help", 2},
      {"--version", 2},
      {"--check 20 MAIL.TXT", 2},
      {"20 MAIL.TXT", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    ScratchDir dir;
    dir.Put("korva.cfg", ExampleFile("korva.cfg"));
    dir.Put("MAIL.TXT", ExampleFile("MAIL.TXT"));
    const std::string command = "cd '" + dir.path() + "' && LC_ALL=C '" KORVA_EXE "' " + c.args +
                                " > /dev/full 2> errors < /dev/null";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_EQ(dir.Bytes("errors"), full);
    // The real run signed the file all the same.
    EXPECT_EQ(dir.Bytes("MAIL.TXT") != ExampleFile("MAIL.TXT"), c.status == 0);
  }
}

}  // namespace
}  // namespace korva::testing
