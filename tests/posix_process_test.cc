// The tool as a process among others on a POSIX system: started with its
// standard descriptors closed, as a job of a terminal, with little memory,
// with its standard output redirected into the file it reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/findings.h"
#include "driver/korva98.h"
#include "platform/posix_host.h"
#include "tests/posix_tool_process.h"
#include "tests/test_support.h"
#include "text/fatal_error.h"

namespace korva::testing {
namespace {

const std::string kConfig = CrLf({"MAIL", "DEF_SIGN", "--", "SIGN_01", "S1", "SIGN_END", "END"});
const std::string kOld = "DW;FOO;x\rhello\r--\r/ES\r";
const std::string kNew = CrLf({"DW;FOO;x", "hello", "S1", "/ES"});

// On the screen report (standard output) or on the standard-error line.
bool Reported(const std::string& text, int code) {
  return text.find(ErrorMessage(code)) != std::string::npos ||
         text.find(ErrorLineText(code, EnglishTexts())) != std::string::npos;
}

// A read-only message file: the run comes to the replace, is refused
// (75) and leaves its complete work file beside the message file.
void PutReadOnlyRun(const ScratchDir& dir) {
  dir.Put("korva.cfg", kConfig);
  dir.Put("MAIL.TXT", kOld, 0444);
}

// With standard input, output and error closed, the first files the run
// opens would take their numbers: the screen text and the error line
// would then be written into them. A body cut off fails while the work
// file is open; a read-only message file fails at the replace; a run that
// completes would carry any text written into its work file into the
// message file.
TEST(ToolProcessTest, ClosedStandardDescriptorsTakeNoWrittenText) {
  struct Case {
    std::string name;
    std::string messages;
    mode_t mode;
    int status;
    std::string after;
  };
  const std::string cut_off = "DW;FOO;x\rhello\r";
  const std::vector<Case> cases = {
      {"cut off", cut_off, 0644, 2, cut_off},
      {"read-only", kOld, 0444, 2, kOld},
      {"completes", kOld, 0644, 0, kNew},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", c.messages, c.mode);
    ToolStart start;
    start.cwd = dir.path();
    start.args = {"20", "MAIL.TXT"};
    start.standard_descriptors_closed = true;
    ToolProcess tool(start);
    ToolRun run = tool.Wait(20);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), c.after) << c.name;
    EXPECT_EQ(dir.Bytes("korva.cfg"), kConfig) << c.name;
    // A failed run leaves nothing of its own.
    EXPECT_EQ(dir.Names(), std::vector<std::string>({"MAIL.TXT", "korva.cfg"})) << c.name;
  }
}

// A pseudo-terminal: the test holds the master side, the tool gets the
// slave side.
class Terminal {
 public:
  Terminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~Terminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return slave_ >= 0; }
  int master() const { return master_; }
  int slave() const { return slave_; }

  // What the tool showed on it so far, waiting at most `seconds` for
  // `expected` to appear.
  std::string ReadUntil(const std::string& expected, double seconds) {
    const double deadline = Now() + seconds;
    char buffer[4096];
    while (screen_.find(expected) == std::string::npos && Now() < deadline) {
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got > 0) {
        screen_.append(buffer, static_cast<std::size_t>(got));
      } else {
        Sleep(0.01);
      }
    }
    return screen_;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string screen_;
};

// The refused run of PutReadOnlyRun in `dir`, as a job of `terminal`.
ToolStart ReadOnlyRunOnTerminal(const ScratchDir& dir, Terminal& terminal, TerminalJob job) {
  PutReadOnlyRun(dir);
  ToolStart start;
  start.cwd = dir.path();
  start.args = {"20", "MAIL.TXT"};
  start.terminal = terminal.slave();
  start.job = job;
  return start;
}

// Whether another process could lock `path` exclusively right now.
bool FreeToLock(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

// A run in the foreground of its terminal waits for a key after its
// report, with every file let go: another run may have them meanwhile.
TEST(ToolProcessTest, TheForegroundKeyWaitHoldsNoFile) {
  Terminal terminal;
  if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here: " << std::strerror(errno);
  ScratchDir dir;
  ToolProcess tool(ReadOnlyRunOnTerminal(dir, terminal, TerminalJob::kForeground));
  const std::string screen = terminal.ReadUntil(Sjis("何かキーを押してください"), 10);
  ASSERT_NE(screen.find(Sjis("何かキーを押してください")), std::string::npos) << screen;
  // The work file is gone before the wait: the message file is as it was.
  EXPECT_FALSE(dir.Has("MAIL.tmp"));
  EXPECT_TRUE(FreeToLock(dir / "MAIL.TXT"));
  Sleep(0.6);  // past the pause before the wait, so the key is not discarded
  ASSERT_EQ(write(terminal.master(), "x", 1), 1);
  ToolRun run = tool.Wait(10);
  EXPECT_EQ(run.status, 2) << (run.status == -1 ? "still waiting after 10 s" : run.errors);
  EXPECT_EQ(dir.Bytes("MAIL.TXT"), kOld);
}

// --dry-run shows the message file's bytes on a terminal in its character
// set where it can: converted to UTF-8 there, as they are on a Shift-JIS
// or ASCII one. A pipe gets the bytes whatever the locale.
TEST(ToolProcessTest, ADryRunOnATerminalShowsTheTextInItsCharacterSet) {
  const std::string kanji = "\xE5\xB1\xB1\xE7\x94\xB0";  // 山田, UTF-8
  const std::string messages = CrLf({"DW;FOO;" + Sjis(kanji), "/ES"});
  struct Case {
    const char* locale;
    bool terminal;
    std::string header;  // the first line as standard output gets it
  } cases[] = {
      {"C.UTF-8", true, "DW;FOO;" + kanji},
      {"ja_JP.SJIS", true, "DW;FOO;" + Sjis(kanji)},
      {"C", true, "DW;FOO;" + Sjis(kanji)},
      {"C.UTF-8", false, "DW;FOO;" + Sjis(kanji)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + (c.terminal ? " terminal" : " pipe"));
    if (!std::setlocale(LC_ALL, c.locale)) {
      std::setlocale(LC_ALL, "C");
      continue;  // a locale this machine lacks
    }
    std::setlocale(LC_ALL, "C");
    Terminal terminal;
    if (c.terminal && !terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    ScratchDir dir;
    dir.Put("korva.cfg", CrLf({"MAIL", "END"}));
    dir.Put("MAIL.TXT", messages);
    ToolStart start;
    start.cwd = dir.path();
    start.args = {"--dry-run", "20", "MAIL.TXT"};
    start.locale = c.locale;
    if (c.terminal) start.terminal = terminal.slave();
    ToolRun run = ToolProcess(start).Wait(10);
    EXPECT_EQ(run.status, 0) << run.errors;
    // The terminal adds a CR before each LF.
    const std::string shown = c.terminal ? terminal.ReadUntil("/ES", 5) : run.output;
    EXPECT_EQ(shown.find(c.header + "\r"), 0u) << shown;
  }
}

// A job in the background of its terminal (`korva98 ... &`) would be
// stopped by the terminal as it waits for a key, holding its files: it
// reports and ends without waiting.
TEST(ToolProcessTest, ABackgroundJobDoesNotWaitForAKey) {
  Terminal terminal;
  if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here: " << std::strerror(errno);
  ScratchDir dir;
  ToolProcess tool(ReadOnlyRunOnTerminal(dir, terminal, TerminalJob::kBackground));
  ToolRun run = tool.Wait(10);
  EXPECT_EQ(run.status, 2) << (run.status == kStoppedByTerminal ? "stopped by the terminal"
                                                                 : run.errors);
  EXPECT_TRUE(Reported(run.errors, err::kPathAccess)) << run.errors;
  const std::string screen = terminal.ReadUntil("never shown", 0.2);
  EXPECT_EQ(screen.find(Sjis("何かキーを押してください")), std::string::npos) << screen;
  EXPECT_EQ(dir.Names(), std::vector<std::string>({"MAIL.TXT", "korva.cfg"}));
}

// A message file that is a mount point (a file bind-mounted there) cannot
// be replaced: the rename is refused as busy, which is the file held by
// something else (70); the message file stays and the work file goes.
TEST(ToolProcessTest, ABindMountedMessageFileIsHeld) {
  ScratchDir dir;
  ScratchDir store;
  dir.Put("korva.cfg", kConfig);
  dir.Put("MAIL.TXT", "covered");
  store.Put("real.txt", kOld);
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount((store / "real.txt").c_str(), (dir / "MAIL.TXT").c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "cannot bind-mount a file here: " << std::strerror(errno);
  }
  ToolRun run = RunTool(dir, {"20", "MAIL.TXT"});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Reported(run.output, err::kWriteProtected)) << run.output;
  EXPECT_EQ(dir.Bytes("MAIL.TXT"), kOld);
  EXPECT_FALSE(dir.Has("MAIL.tmp"));  // the message file is as it was
  umount2((dir / "MAIL.TXT").c_str(), MNT_DETACH);
  EXPECT_EQ(store.Bytes("real.txt"), kOld);
  EXPECT_EQ(dir.Bytes("MAIL.TXT"), "covered");
}

// Runs korva98 in this process with standard output appended to the file
// `output`; returns the exit status, and what went to standard error.
int DryRunInto(const ScratchDir& dir, const std::string& output, std::string* errors) {
  const std::string message_file = dir / "MAIL.TXT";
  const char* argv[] = {"korva98", "--dry-run", "20", message_file.c_str()};
  PosixHost host(4, argv, "ANSI_X3.4-1968");  // standard error in Shift-JIS
  ScratchDir capture;
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved[] = {dup(1), dup(2)};
  const int out = open(output.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
  const int err = open((capture / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(out, 1);
  dup2(err, 2);
  const int status = RunKorva98(host);
  dup2(saved[0], 1);
  dup2(saved[1], 2);
  for (int fd : {saved[0], saved[1], out, err}) close(fd);
  *errors = capture.Bytes("err");
  return status;
}

// `korva98 --dry-run 20 MAIL.TXT >> MAIL.TXT` would append to the file
// what it reads from it, and read that again: the file would grow
// without end. Standard output that is an input of the run gives 55.
TEST(ToolProcessTest, ADryRunIntoItsOwnInputIsRefused) {
  struct Case {
    std::string name;
    std::string output;  // the file standard output is appended to
    int status;
  } cases[] = {
      {"the message file", "MAIL.TXT", 2},
      {"the message file by another name", "HARD.TXT", 2},
      {"korva.cfg", "korva.cfg", 2},
      {"another file", "OUT.TXT", 0},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", kOld);
    ASSERT_EQ(link((dir / "MAIL.TXT").c_str(), (dir / "HARD.TXT").c_str()), 0);
    std::string errors;
    EXPECT_EQ(DryRunInto(dir, dir / c.output, &errors), c.status) << c.name << "\n" << errors;
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), kOld) << c.name;
    EXPECT_EQ(dir.Bytes("korva.cfg"), kConfig) << c.name;
    if (c.status == 2) {
      EXPECT_TRUE(Reported(errors, err::kFileAlreadyOpen)) << c.name << "\n" << errors;
    } else {
      EXPECT_EQ(dir.Bytes(c.output), kNew) << c.name;
    }
  }
}

// Under an address-space limit at every step from where the tool cannot
// start to where it completes: each run either never reaches the tool's
// code (the loader fails), reports error 14 with every file as it was, or
// completes. None ends without a word.
TEST(ToolProcessTest, RunningOutOfMemoryIsReportedWithTheFilesAsTheyWere) {
  if (ToolHasSanitizer()) GTEST_SKIP() << "the sanitizer reserves far more address space than any limit";
  constexpr rlim_t kStep = 16 * 1024;
  int reported = 0;
  int completed = 0;
  for (rlim_t limit = 1024 * 1024; limit < 256 * 1024 * 1024 && completed < 3; limit += kStep) {
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", kOld);
    ToolStart start;
    start.cwd = dir.path();
    start.args = {"20", "MAIL.TXT"};
    start.address_space_limit = limit;
    ToolProcess tool(start);
    ToolRun run = tool.Wait(20);
    const std::string what = std::to_string(limit / 1024) + " KiB: status " +
                             std::to_string(run.status) + "\n" + run.errors;
    if (run.status == 0) {
      ++completed;
      EXPECT_EQ(dir.Bytes("MAIL.TXT"), kNew) << what;
      continue;
    }
    completed = 0;
    if (run.status == 127 && run.output.empty()) continue;  // the loader gave up
    ASSERT_EQ(run.status, 2) << what;
    EXPECT_EQ(run.errors, ErrorLine("korva98: " + ErrorLineText(err::kOutOfStringSpace, EnglishTexts()))) << what;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"MAIL.TXT", "korva.cfg"})) << what;
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), kOld) << what;
    ++reported;
  }
  EXPECT_EQ(completed, 3);
  EXPECT_GT(reported, 0);
}

// A message file of 30 MB whose last body runs to its end, with a finding
// on every line after its placeholder: a lone lead byte before each CR,
// or a blank after each "/ES". The cause of the failing run is looked for,
// and --check reads it all, within the 64 MiB of address space the run
// itself needs: one report on standard output, the cause on standard
// error, --check's findings cut at a hundred, the files as they were.
TEST(ToolProcessTest, AHugeFileWithAFindingOnEveryLineIsDiagnosedInLittleMemory) {
  if (ToolHasSanitizer()) GTEST_SKIP() << "the sanitizer reserves far more address space than any limit";
  constexpr std::size_t kBytes = 30 * 1024 * 1024;
  struct Case {
    std::string name;
    std::string line;   // each line after the placeholder, CR LF included
    std::string cause;  // the run's line on standard error, UTF-8
  } cases[] = {
      {"a lone lead byte before each CR", "x\x82\r\n",
       "korva98: MAIL.TXT:1: The body is cut off by the end of the file before its /ES.(ERR=62)"},
      {"a blank after each /ES", "/ES \r\n",
       "korva98: MAIL.TXT:3: \"/ES \" is not /ES (blanks before or after it). The body goes on."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t lines = kBytes / c.line.size();
    std::string messages = CrLf({"DW;FOO;x", "--"});
    messages.reserve(messages.size() + lines * c.line.size());
    for (std::size_t i = 0; i < lines; ++i) messages += c.line;
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", messages);
    auto run_limited = [&](std::vector<std::string> args) {
      ToolStart start;
      start.cwd = dir.path();
      start.args = std::move(args);
      start.address_space_limit = 64 * 1024 * 1024;
      ToolProcess tool(start);
      return tool.Wait(120);
    };

    const ToolRun run = run_limited({"20", "MAIL.TXT"});
    EXPECT_EQ(run.status, 2) << run.errors;
    EXPECT_EQ(run.output.rfind(BannerScreen() + ReportStart(err::kInputPastEnd), 0), 0u) << run.output;
    EXPECT_EQ(run.output.find("module=", BannerScreen().size() + 4),
              run.output.rfind("module="))  << run.output;  // one report
    EXPECT_EQ(run.errors, TextLines({c.cause, "korva98: To see more: korva98 --check 20 MAIL.TXT"}));

    const ToolRun check = run_limited({"--check", "20", "MAIL.TXT"});
    EXPECT_EQ(check.status, 2) << check.errors;
    EXPECT_EQ(check.errors, "");
    EXPECT_EQ(check.output.rfind(Sjis("MAIL.TXT:1: error: "), 0), 0u) << check.output.substr(0, 200);
    const std::string left_out = std::to_string(lines - (Findings::kKeptPerFile - 1));
    const std::string end = TextLines({"MAIL.TXT: Findings left out here: " + left_out + ".",
                                       "Errors: 1, warnings: " + std::to_string(lines) + "."});
    ASSERT_GE(check.output.size(), end.size());
    EXPECT_EQ(check.output.substr(check.output.size() - end.size()), end);
    EXPECT_EQ(std::count(check.output.begin(), check.output.end(), '\n'), Findings::kKeptPerFile + 2);

    EXPECT_EQ(dir.Bytes("MAIL.TXT"), messages);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"MAIL.TXT", "korva.cfg"}));
  }
}

// `command` run by /bin/sh -c in `dir`: its exit status, or -1.
int RunShell(const std::string& dir, const std::string& command) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) == 0) execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The commands --check gives to fix a file, run through the shell exactly
// as its output shows them, leave files a run signs: a UTF-8 file with a
// byte-order mark and LF line ends (its last line ended or not) is
// converted and ends its lines in CR LF, and so does a Shift-JIS file
// with LF line ends.
TEST(PosixProcessTest, TheFixCommandsCheckShowsMakeFilesARunSigns) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string utf8_config = bom + "MAIL\nDEF_SIGN\n--\nSIGN_01\n-- \xE5\xB1\xB1\xE7\x94\xB0\nSIGN_END\nEND";
  const std::string utf8_messages = bom + "DW;FOO;\xE6\x96\xB0\n--\n/ES";
  const std::string sjis_config = "MAIL\nDEF_SIGN\n--\nSIGN_01\n-- \x8E\x52\x93\x63\nSIGN_END\nEND\n";
  const std::string sjis_messages = "DW;FOO;\x90\x56\n--\n/ES";
  const std::string clean_config = CrLf({"MAIL", "DEF_SIGN", "--", "SIGN_01", "-- S", "SIGN_END", "END"});
  const std::string clean_messages = CrLf({"DW;FOO;x", "--", "/ES"});
  struct Case {
    std::string name;
    std::string config;
    std::string messages;
    std::string signed_messages;  // the message file after the run
    int commands;                 // run, one per file to mend
  } cases[] = {
      {"a UTF-8 korva.cfg, its last line ended", utf8_config + "\n", clean_messages,
       CrLf({"DW;FOO;x", Sjis("-- 山田"), "/ES"}), 1},
      {"a UTF-8 korva.cfg, its last line not ended", utf8_config, clean_messages,
       CrLf({"DW;FOO;x", Sjis("-- 山田"), "/ES"}), 1},
      {"a UTF-8 message file, its last line ended", clean_config, utf8_messages + "\n",
       CrLf({Sjis("DW;FOO;新"), "-- S", "/ES"}), 1},
      {"a UTF-8 message file, its last line not ended", clean_config, utf8_messages,
       CrLf({Sjis("DW;FOO;新"), "-- S", "/ES"}), 1},
      {"both Shift-JIS with LF line ends", sjis_config, sjis_messages,
       CrLf({Sjis("DW;FOO;新"), Sjis("-- 山田"), "/ES"}), 2},
  };
  // The command a finding ends with, after "CR LF: ".
  constexpr std::string_view kBefore = "CR LF: ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Put("korva.cfg", c.config);
    dir.Put("MAIL.TXT", c.messages);
    // Each file's fix, as --check shows it, until it shows none: one file
    // cut off by its line ends hides what the other holds. A file needs one
    // command, whatever it holds.
    int rounds = 0;
    for (int round = 0; round < 3; ++round) {
      const ToolRun check = RunTool(dir, {"--check", "20", "MAIL.TXT"});
      std::vector<std::pair<std::string, std::string>> fixes;  // file, command
      std::size_t start = 0;
      for (std::size_t end; (end = check.output.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = check.output.substr(start, end - start);
        const std::size_t at = line.rfind(kBefore);
        if (at == std::string::npos) continue;
        const std::string file = line.substr(0, line.find(':'));
        const std::string command = line.substr(at + kBefore.size());
        auto same = std::find_if(fixes.begin(), fixes.end(), [&](const auto& fix) { return fix.first == file; });
        // The conversion ends the line ends too: it is the one to run.
        if (same == fixes.end()) {
          fixes.push_back({file, command});
        } else if (command.find("iconv") != std::string::npos) {
          same->second = command;
        }
      }
      if (fixes.empty()) break;
      rounds += static_cast<int>(fixes.size());
      for (const auto& [file, command] : fixes) {
        SCOPED_TRACE(command);
        ASSERT_EQ(RunShell(dir.path(), command), 0);
      }
    }
    EXPECT_EQ(rounds, c.commands);
    const ToolRun check = RunTool(dir, {"--check", "20", "MAIL.TXT"});
    EXPECT_EQ(check.output, TextLines({"Errors: 0, warnings: 0."}));
    const ToolRun run = RunTool(dir, {"20", "MAIL.TXT"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), c.signed_messages);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"MAIL.TXT", "korva.cfg"}));
  }
}

}  // namespace
}  // namespace korva::testing
