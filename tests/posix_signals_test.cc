// How the built tool ends when a signal comes from outside, and when the
// reader of its standard output goes away: a run cleans up after itself
// and then dies of the signal that came; a signal ignored when it started
// stays ignored; output alone ends silently, as `cat` does.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix_interrupt.h"
#include "tests/posix_tool_process.h"
#include "tests/test_support.h"
#include "text/messages.h"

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
  const std::string line = "korva98: MAIL.TXT: " + std::string("Interrupted by a signal.") + "\n";
  const std::string line_after =
      "korva98: MAIL.TXT: " + std::string("Interrupted by a signal; the message file was already replaced.") + "\n";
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

// The options write nothing but their output: with nobody left to read
// it, they end at once by SIGPIPE, with no word on standard error beyond
// what they write there anyway (a dry run's banner), and no file touched.
TEST(SignalTest, OutputOnlyEndsSilentlyWhenItsReaderHasGone) {
  const std::string messages = Messages(3, "--");
  const std::vector<std::vector<std::string>> option_runs = {
      {"--check", "20", "MAIL.TXT"}, {"--dry-run", "20", "MAIL.TXT"},
      {"--help"},                    {"--version"},
  };
  for (const std::vector<std::string>& args : option_runs) {
    SCOPED_TRACE(args.front());
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", messages);
    ToolStart start = Start(dir, args);
    start.reader_gone = true;
    const ToolRun run = ToolProcess(start).Wait(20);
    EXPECT_EQ(run.signal, SIGPIPE) << run.status;
    EXPECT_EQ(run.errors.find("korva98:"), std::string::npos) << run.errors;
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), messages);
    EXPECT_EQ(dir.Names(), kOnlyTheInputs);
  }
}

// A run whose screen cannot be written goes on without it: the failed
// write is noted on standard error, and the run completes, or fails and
// cleans up, as it would have anyway.
TEST(SignalTest, ARunGoesOnWhenTheReaderOfItsScreenHasGone) {
  const std::string lost_screen = "korva98: standard output: ";
  struct Case {
    const char* what;
    std::string messages;
    int status;
    std::string left;  // what the message file holds afterwards
  } cases[] = {
      {"a run that completes", Messages(3, "--"), 0, Messages(3, "S1")},
      {"a run that fails", Messages(3, "--") + "DW;FOO;cut\r\n--\r\n", 2,
       Messages(3, "--") + "DW;FOO;cut\r\n--\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", c.messages);
    ToolStart start = Start(dir, {"20", "MAIL.TXT"});
    start.reader_gone = true;
    const ToolRun run = ToolProcess(start).Wait(20);
    EXPECT_EQ(run.status, c.status) << run.signal;
    EXPECT_TRUE(run.errors.starts_with(lost_screen)) << run.errors;
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), c.left);
    EXPECT_EQ(dir.Names(), kOnlyTheInputs);
  }
}

// Through a shell, into `head`, which leaves once it has what it wants.
ToolRun ThroughShell(const ScratchDir& dir, const std::string& script) {
  ToolStart start = Start(dir, {"-c", script, KORVA_EXE});  // the tool is $0
  start.program = "/bin/sh";
  return ToolProcess(start).Wait(60);
}

// A run that fails after writing its whole work file, into `head -c 3`:
// its report finds no reader, and the run still removes everything it
// made and leaves the message file as it was.
TEST(SignalTest, AFailingRunIntoAPipeThatClosedLeavesNothing) {
  ScratchDir dir;
  dir.Put("korva.cfg", kConfig);
  const std::string cut_off = Large().old_text + "DW;FOO;cut\r\n--\r\n";
  dir.Put("MAIL.TXT", cut_off);
  const ToolRun run = ThroughShell(dir, "\"$0\" 20 MAIL.TXT | head -c 3");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output.size(), 3u);
  EXPECT_NE(run.errors.find("korva98: MAIL.TXT:"), std::string::npos) << run.errors;
  EXPECT_TRUE(dir.Bytes("MAIL.TXT") == cut_off);
  EXPECT_EQ(dir.Names(), kOnlyTheInputs);
}

// `--check | head -n 1` on a file with many findings: the check ends
// silently, whether head has gone before the findings are written (the
// check then dies of SIGPIPE, as `cat` would) or after (they fit in the
// pipe: at most 100 a file are kept).
TEST(SignalTest, ACheckIntoHeadEndsSilently) {
  ScratchDir dir;
  dir.Put("korva.cfg", kConfig);
  dir.Put("MAIL.TXT", Messages(20'000, "\x80\xA0not Shift-JIS\r\n--"));  // a warning each
  const ToolRun run =
      ThroughShell(dir, "{ \"$0\" --check 20 MAIL.TXT; echo $? >status; } | head -n 1");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.output.starts_with("MAIL.TXT:3: ")) << run.output;
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1);
  EXPECT_EQ(run.errors, "");
  const std::string status = dir.Bytes("status");
  EXPECT_TRUE(status == std::to_string(128 + SIGPIPE) + "\n" || status == "1\n") << status;
  // The reader gone before the check starts: its first write ends it.
  const ToolRun gone =
      ThroughShell(dir, "{ sleep 0.2; \"$0\" --check 20 MAIL.TXT; echo $? >status; } | head -c 0");
  EXPECT_EQ(gone.status, 0);
  EXPECT_EQ(gone.errors, "");
  EXPECT_EQ(dir.Bytes("status"), std::to_string(128 + SIGPIPE) + "\n");
}

}  // namespace
}  // namespace korva::testing
