// How the built tool ends when a signal comes from outside: a run cleans
// up after itself and then dies of the signal that came; a signal ignored
// when it started stays ignored.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/posix_interrupt.h"
#include "tests/posix_tool_process.h"
#include "tests/test_support.h"

namespace korva::testing {
namespace {

const std::string kConfig = CrLf({"MAIL", "DEF_SIGN", "--", "SIGN_01", "S1", "SIGN_END", "END"});

// The signals that end a run from outside.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGALRM,   SIGTERM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};

// `count` messages, each with `placeholder` as a body line.
std::string Messages(int count, const std::string& placeholder) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    bytes += "DW;FOO;message " + std::to_string(i) + "\r\n";
    bytes += "some text of the message, long enough to be a line\r\n" + placeholder + "\r\n/ES\r\n";
  }
  return bytes;
}

// Tens of megabytes, so that a run writes its work file for a while; the
// one signature makes the signed text known.
struct LargeFile {
  std::string old_text;
  std::string signed_text;
};
const LargeFile& Large() {
  static const LargeFile file = [] {
    const int count = ToolHasSanitizer() ? 100'000 : 300'000;
    return LargeFile{Messages(count, "--"), Messages(count, "S1")};
  }();
  return file;
}

ToolStart Start(const ScratchDir& dir, std::vector<std::string> args) {
  ToolStart start;
  start.cwd = dir.path();
  start.args = std::move(args);
  return start;
}

// True once the run's work file is there, false when it never came.
bool WorkFileAppears(const ScratchDir& dir) {
  const double begun = Now();
  while (!dir.Has("MAIL.tmp")) {
    if (Now() - begun > 20) return false;
    Sleep(0.0002);
  }
  return true;
}

// A core_pattern that pipes cores to a program gets them whatever
// RLIMIT_CORE says, and the kernel then reports one dumped; anywhere else
// a limit of 0 means none.
bool CoreLimitIsHonoured() {
  std::ifstream pattern("/proc/sys/kernel/core_pattern");
  std::string text;
  std::getline(pattern, text);
  return !text.starts_with("|");
}

const std::vector<std::string> kOnlyTheInputs = {"MAIL.TXT", "korva.cfg"};

// Sent while a large run writes its work file, each signal ends the run:
// the work file and the dot-lock are removed, the line is on standard
// error, the message file is old or wholly signed, and the process died
// of that very signal, leaving no core file (for QUIT and XCPU, whose
// default is one) although its parent allowed cores. The core file
// would land in the run's directory (core_pattern "core"), where only
// the inputs may be left; the sanitizer's runtime forbids cores by
// itself, so there the plain build is the one that shows the tool does.
TEST(SignalTest, EachSignalEndsARunByItselfLeavingOnlyTheMessageFile) {
  const std::string line = "korva98: MAIL.TXT: " + std::string(InterruptedText()) + "\n";
  const std::string line_after =
      "korva98: MAIL.TXT: " + std::string(InterruptedAfterReplaceText()) + "\n";
  for (int signal : kEndingSignals) {
    SCOPED_TRACE(strsignal(signal));
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    ToolRun run;
    // Tried again should the run end before the signal lands.
    for (int attempt = 0; attempt < 5 && run.signal == 0; ++attempt) {
      dir.Put("MAIL.TXT", Large().old_text);
      ToolStart start = Start(dir, {"20", "MAIL.TXT"});
      start.cores_allowed = true;
      ToolProcess tool(start);
      ASSERT_TRUE(WorkFileAppears(dir));
      tool.Signal(signal);
      run = tool.Wait(30);
      ASSERT_TRUE(run.signal != 0 || run.status == 0) << run.status << run.errors;
    }
    ASSERT_EQ(run.signal, signal) << run.errors;
    if (CoreLimitIsHonoured()) {
      EXPECT_FALSE(run.core_dumped);
    }
    EXPECT_EQ(dir.Names(), kOnlyTheInputs);
    const std::string left = dir.Bytes("MAIL.TXT");
    EXPECT_TRUE(left == Large().old_text || left == Large().signed_text) << left.size() << " bytes";
    EXPECT_TRUE(run.errors == line || run.errors == line_after) << run.errors;
  }
}

// nohup ignores SIGHUP, and a shell without job control starts background
// jobs with SIGINT and SIGQUIT ignored: such a run is not ended by them.
TEST(SignalTest, ASignalIgnoredAtTheStartStaysIgnored) {
  for (int signal : {SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", Large().old_text);
    ToolStart start = Start(dir, {"20", "MAIL.TXT"});
    start.ignored_signals = {signal};
    ToolProcess tool(start);
    ASSERT_TRUE(WorkFileAppears(dir));
    tool.Signal(signal);
    const ToolRun run = tool.Wait(30);
    EXPECT_EQ(run.status, 0) << run.signal << run.errors;
    EXPECT_TRUE(dir.Bytes("MAIL.TXT") == Large().signed_text);
    EXPECT_EQ(dir.Names(), kOnlyTheInputs);
  }
}

}  // namespace
}  // namespace korva::testing
