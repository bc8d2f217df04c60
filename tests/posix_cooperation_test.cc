// A run beside the programs that share its files: mail programs that lock
// the message file (flock, fcntl, lockf, a dot-lock) and append, editors
// that save by rename, a user's own files next to it, other users' links.
// Nothing any of them saves is lost, and each either waits for the run or
// stops it with 70. Every case runs the built tool.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/posix_descriptor.h"
#include "platform/posix_dot_lock.h"
#include "platform/posix_interrupt.h"
#include "platform/posix_xattrs.h"
#include "tests/posix_tool_process.h"
#include "tests/test_support.h"
#include "text/fatal_error.h"
#include "text/messages.h"
#include "text/sentence.h"

namespace korva::testing {
namespace {

const std::string kConfig = CrLf({"MAIL", "DEF_SIGN", "--", "SIGN_01", "S1", "SIGN_END", "END"});

// `count` messages without placeholders, in CR LF: a run leaves them byte
// for byte, so that what another program added shows as it was written.
std::string Messages(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    bytes += "DW;FOO;message " + std::to_string(i) + "\r\n";
    bytes += "some text of the message, long enough to be a line\r\n/ES\r\n";
  }
  return bytes;
}

int Sized(int messages) { return ToolHasSanitizer() ? messages / 4 : messages; }

bool Reported(const ToolRun& run, int code) {
  return run.output.find(ErrorMessage(code)) != std::string::npos;
}

// Whether the run ended with 70 on `file` and one of `causes` on standard
// error.
bool BlockedBy(const ToolRun& run, const std::vector<std::string>& causes,
               const std::string& file = "MAIL.TXT") {
  for (const std::string& cause : causes) {
    const std::string line =
        "korva98: " + file + ": " + ErrorLineText(err::kWriteProtected, EnglishTexts()) + ": " + cause + "\n";
    if (run.errors.find(line) != std::string::npos) return true;
  }
  return false;
}

std::string Id(pid_t pid) { return std::to_string(pid); }

// The cause of a live dot-lock `lock` of process `pid` (0: none in it)
// made a moment before the run: its age is a second or two at most.
std::vector<std::string> FreshDotLock(const std::string& lock, pid_t pid) {
  std::vector<std::string> causes;
  for (const char* seconds : {"0", "1", "2"}) {
    causes.push_back(pid == 0 ? Sentence("%1$s is a lock file whose process number cannot be read, there for %2$s seconds.", {lock, seconds})
                              : Sentence("%1$s is the lock file of process %2$s, there for %3$s seconds.", {lock, Id(pid), seconds}));
  }
  return causes;
}

ToolStart Start(const std::string& cwd, std::vector<std::string> args) {
  ToolStart start;
  start.cwd = cwd;
  start.args = std::move(args);
  return start;
}

ToolRun RunIn(const ScratchDir& dir, std::vector<std::string> args, double seconds = 30) {
  return ToolProcess(Start(dir.path(), std::move(args))).Wait(seconds);
}

// How another program locks the message file.
enum class Lock { kFlock, kFcntl, kOfd, kDotLock };

const char* NameOf(Lock lock) {
  switch (lock) {
    case Lock::kFlock: return "flock";
    case Lock::kFcntl: return "fcntl";
    case Lock::kOfd: return "open file description";
    case Lock::kDotLock: return "dot-lock";
  }
  return "";
}

// Takes `lock` on `path` for writing, waiting for it; the open descriptor
// of the file, or -1. A careful writer: once it has the lock it checks that
// the name still names the file it locked, and opens it afresh if not.
int LockForWriting(Lock lock, const std::string& path) {
  for (;;) {
    if (lock == Lock::kDotLock) {
      const std::string name = path + ".lock";
      int fd;
      while ((fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644)) < 0) usleep(100);
      const std::string pid = std::to_string(getpid()) + "\n";
      if (write(fd, pid.data(), pid.size()) < 0) _exit(3);
      close(fd);
      return open(path.c_str(), O_WRONLY | O_APPEND);
    }
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0) return -1;
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    int locked = -1;
    if (lock == Lock::kFlock) locked = flock(fd, LOCK_EX);
    if (lock == Lock::kFcntl) locked = fcntl(fd, F_SETLKW, &range);
    if (lock == Lock::kOfd) locked = fcntl(fd, F_OFD_SETLKW, &range);
    if (locked != 0) _exit(3);
    struct stat held, named;
    if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino) {
      return fd;
    }
    close(fd);  // replaced meanwhile: the lock is on a file nobody reads
  }
}

void Unlock(Lock lock, const std::string& path, int fd) {
  close(fd);  // releases flock, fcntl and OFD locks alike
  if (lock == Lock::kDotLock) unlink((path + ".lock").c_str());
}

// A child that appends `count` messages to `path`, each under `lock`,
// with a pause between them; its exit status is 0 when all went in.
pid_t StartAppender(Lock lock, const std::string& path, int count, useconds_t pause) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  for (int i = 0; i < count; ++i) {
    const int fd = LockForWriting(lock, path);
    if (fd < 0) _exit(4);
    const std::string added = "DW;BAR;appended " + std::to_string(i) + "\r\n/ES\r\n";
    if (write(fd, added.data(), added.size()) != static_cast<ssize_t>(added.size())) _exit(5);
    Unlock(lock, path, fd);
    usleep(pause);
  }
  _exit(0);
}

int WaitFor(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string Appended(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += "DW;BAR;appended " + std::to_string(i) + "\r\n/ES\r\n";
  return bytes;
}

// What the line on standard error says of `holder`'s lock: its process
// where the lock has one; for an open-file-description lock, which
// belongs to an open file, its kind, and the process only where
// /proc/locks names one.
std::vector<std::string> CausesOf(Lock lock, pid_t holder) {
  switch (lock) {
    case Lock::kFlock: return {Sentence("A flock lock is held on this file, probably by process %1$s.", {Id(holder)})};
    case Lock::kFcntl: return {Sentence("Process %1$s holds an fcntl lock on this file.", {Id(holder)})};
    case Lock::kOfd:
      return {std::string("An open file description (OFD) lock is held on this file."), Sentence("An open file description (OFD) lock is held on this file, probably by process %1$s.", {Id(holder)})};
    case Lock::kDotLock: return FreshDotLock("MAIL.TXT.lock", holder);
  }
  return {};
}

// A writer holding its lock stops the run at once with 70, every file as
// it was, for every kind of lock a mail program takes; the line on
// standard error names the lock and its holder.
TEST(CooperationTest, AWriterHoldingAnyLockStopsTheRun) {
  for (Lock lock : {Lock::kFlock, Lock::kFcntl, Lock::kOfd, Lock::kDotLock}) {
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", Messages(3));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
      const int fd = LockForWriting(lock, dir / "MAIL.TXT");
      if (write(ready[1], "x", 1) != 1) _exit(3);
      pause();
      Unlock(lock, dir / "MAIL.TXT", fd);
      _exit(0);
    }
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    const std::vector<std::string> before = dir.Names();
    ToolRun run = RunIn(dir, {"20", "MAIL.TXT"});
    kill(holder, SIGKILL);
    WaitFor(holder);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(run.status, 2) << NameOf(lock);
    EXPECT_TRUE(Reported(run, err::kWriteProtected)) << NameOf(lock) << "\n" << run.output;
    EXPECT_TRUE(BlockedBy(run, CausesOf(lock, holder))) << NameOf(lock) << "\n" << run.errors;
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), Messages(3)) << NameOf(lock);
    EXPECT_EQ(dir.Names(), before) << NameOf(lock);
  }
}

// Writers that wait for their lock and append while runs go on a large
// file: each run either stops with 70 or keeps what was appended, so in the
// end every message appended is in the file, once, in order.
TEST(CooperationTest, NothingAppendedUnderALockIsLost) {
  const std::string old_text = Messages(Sized(40'000));  // about 3 MB
  for (Lock lock : {Lock::kFlock, Lock::kFcntl, Lock::kOfd, Lock::kDotLock}) {
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", old_text);
    constexpr int kAppends = 40;
    const pid_t appender = StartAppender(lock, dir / "MAIL.TXT", kAppends, 20'000);
    int completed = 0;
    int refused = 0;
    const double started = Now();
    int status = -2;
    while (Now() - started < 30) {
      ToolRun run = RunIn(dir, {"20", "MAIL.TXT"});
      if (run.status == 0) ++completed;
      if (run.status == 2) {
        EXPECT_TRUE(Reported(run, err::kWriteProtected)) << NameOf(lock) << "\n" << run.output;
        ++refused;
      }
      pid_t done = waitpid(appender, &status, WNOHANG);
      if (done == appender) break;
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << NameOf(lock);
    EXPECT_GT(completed, 0) << NameOf(lock);
    EXPECT_TRUE(dir.Bytes("MAIL.TXT") == old_text + Appended(kAppends))
        << NameOf(lock) << ": " << dir.Bytes("MAIL.TXT").size() << " bytes";
    EXPECT_EQ(dir.Names(), std::vector<std::string>({"MAIL.TXT", "korva.cfg"})) << NameOf(lock);
  }
}

// Three loops of runs on one file: each run either completes or stops
// with 70, a run that meets another's exchange included (never 55, nor
// 58 for a work file another run left), and nothing but the two files is
// left at the end.
TEST(CooperationTest, RunsRacingOnOneFileCompleteOrStopWith70) {
  ScratchDir dir;
  dir.Put("korva.cfg", kConfig);
  std::string placeholders;
  for (int i = 0; i < 2'000; ++i) placeholders += "DW;FOO;m\r\n--\r\n/ES\r\n";
  dir.Put("MAIL.TXT", placeholders);
  constexpr int kLoops = 3;
  constexpr int kRuns = 25;
  std::vector<std::vector<ToolRun>> runs(kLoops);
  std::vector<std::thread> loops;
  for (int loop = 0; loop < kLoops; ++loop) {
    loops.emplace_back([&dir, &runs, loop] {
      for (int i = 0; i < kRuns; ++i) runs[loop].push_back(RunIn(dir, {"20", "MAIL.TXT"}));
    });
  }
  for (std::thread& loop : loops) loop.join();
  int completed = 0;
  for (const std::vector<ToolRun>& loop : runs) {
    for (const ToolRun& run : loop) {
      if (run.status == 0) {
        ++completed;
        continue;
      }
      EXPECT_EQ(run.status, 2) << run.errors;
      EXPECT_TRUE(Reported(run, err::kWriteProtected)) << run.output << run.errors;
    }
  }
  EXPECT_GT(completed, 0);
  EXPECT_EQ(dir.Names(), std::vector<std::string>({"MAIL.TXT", "korva.cfg"}));
  EXPECT_EQ(dir.Bytes("MAIL.TXT").find("--\r\n"), std::string::npos);  // all signed
}

// An editor saving by rename over the message file again and again while
// runs go: a run that read an older save never replaces a newer one; it
// stops with 70 instead.
TEST(CooperationTest, NoSaveByRenameIsLost) {
  ScratchDir dir;
  dir.Put("korva.cfg", kConfig);
  dir.Put("MAIL.TXT", Messages(20));
  // The runs, one after another in a child, until it is stopped.
  const pid_t runner = fork();
  if (runner == 0) {
    for (int i = 0; i < 1000; ++i) {
      ToolRun run = RunIn(dir, {"20", "MAIL.TXT"});
      if (run.status != 0 && !Reported(run, err::kWriteProtected)) {
        std::fprintf(stderr, "%s\n%s\n", run.output.c_str(), run.errors.c_str());
        _exit(3);
      }
      // A run that found the file changed at the replace leaves its
      // complete work file, for the user to look at and remove.
      if (run.status != 0) unlink((dir / "MAIL.tmp").c_str());
    }
    _exit(0);
  }
  int lost = 0;
  int saves = 0;
  const double started = Now();
  std::string expected;
  while (Now() - started < 10) {
    // What the last save left must still be there, signed or not. A run
    // that displaced a newer save puts it back at once; between its
    // exchange and the put-back its own text stands under the name, and a
    // look that catches that moment looks again, for a while: on a loaded
    // machine the run may wait for the processor between the two steps. A
    // save truly lost never comes back.
    if (!expected.empty() && dir.Bytes("MAIL.TXT") != expected) {
      bool back = false;
      for (int look = 0; look < 100 && !back; ++look) {
        usleep(2000);
        back = dir.Bytes("MAIL.TXT") == expected;
      }
      if (!back) ++lost;
    }
    expected = Messages(20) + "DW;SAVE;" + std::to_string(saves++) + "\r\n/ES\r\n";
    dir.Put("MAIL.TXT.new", expected);
    ASSERT_EQ(rename((dir / "MAIL.TXT.new").c_str(), (dir / "MAIL.TXT").c_str()), 0);
    usleep(300);
    if (waitpid(runner, nullptr, WNOHANG) == runner) break;
  }
  kill(runner, SIGTERM);
  waitpid(runner, nullptr, 0);
  EXPECT_EQ(lost, 0) << "of " << saves << " saves";
  EXPECT_GT(saves, 100);
}

// A dot-lock left behind is removed only when it is stale: its process is
// gone or started after it, or it names none and is over five minutes old.
// A live one stops the run, and the line on standard error names it, its
// process and its age. Another user's live process is alive too, though
// that user's run may not signal it: taken for gone, the lock would be
// removed and the file rewritten under it.
// Whether `pid` has ended and waits for its parent.
bool IsZombie(pid_t pid) {
  std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!stat) return false;
  char line[512] = {};
  const std::size_t got = std::fread(line, 1, sizeof line - 1, stat);
  std::fclose(stat);
  const char* name_end = std::strrchr(line, ')');
  return got > 0 && name_end && name_end[1] == ' ' && name_end[2] == 'Z';
}

TEST(CooperationTest, StaleDotLocksAreRemovedAndLiveOnesStopTheRun) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  WaitFor(gone);
  const pid_t alive = fork();  // root's, when the test runs as root
  if (alive == 0) {
    pause();
    _exit(0);
  }
  // Ended but not waited for: it holds nothing any more.
  const pid_t zombie = fork();
  if (zombie == 0) _exit(0);
  while (!IsZombie(zombie)) usleep(1000);
  const uid_t nobody = NobodyWhenRoot();
  const time_t now = time(nullptr);
  const std::string kLock = "MAIL.TXT.lock";
  struct Case {
    const char* what;
    std::string content;
    time_t age;
    bool stale;
    std::vector<std::string> causes;  // of a live one
    bool other_user = false;  // the tool runs as "nobody", the lock's process is root's
  } cases[] = {
      {"its process is gone", std::to_string(gone) + "\n", 0, true, {}},
      {"its process is a zombie", std::to_string(zombie) + "\n", 0, true, {}},
      {"its process is alive", std::to_string(alive) + "\n", 0, false, FreshDotLock(kLock, alive)},
      {"its process started after it", std::to_string(alive) + "\n", 3600, true, {}},
      {"no process named, fresh", "", 0, false, FreshDotLock(kLock, 0)},
      {"no process named, four minutes old", "garbage", 240, false,
       {Sentence("%1$s is a lock file whose process number cannot be read, there for %2$s minutes.", {kLock, "4"})}},
      {"no process named, six minutes old", "", 360, true, {}},
      {"alive, another user's process", std::to_string(alive) + "\n", 0, false,
       FreshDotLock(kLock, alive), true},
  };
  ScratchDir tools;
  ASSERT_EQ(chmod(tools.path().c_str(), 0755), 0);
  const std::string original = Messages(3) + "DW;FOO;x\r\n--\r\n/ES\r\n";
  std::string skipped;
  for (const Case& c : cases) {
    if (c.other_user && nobody == 0) {
      skipped = c.what;
      continue;
    }
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", original);
    dir.Put("MAIL.TXT.lock", c.content);
    const timespec times[2] = {{now - c.age, 0}, {now - c.age, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir / "MAIL.TXT.lock").c_str(), times, 0), 0);
    EXPECT_EQ(DotLockIsStale(c.content, now - c.age, now), c.stale) << c.what;
    ToolStart start = Start(dir.path(), {"20", "MAIL.TXT"});
    if (c.other_user) {
      // The user may make files in the directory and replace the message
      // file: only the judgement of the lock stops the run.
      ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
      ASSERT_EQ(chown((dir / "MAIL.TXT").c_str(), nobody, nobody), 0);
      start.user = nobody;
      start.program = ToolCopyIn(tools);
    }
    ToolRun run = ToolProcess(start).Wait(30);
    if (c.stale) {
      EXPECT_EQ(run.status, 0) << c.what << "\n" << run.output;
      EXPECT_EQ(dir.Names(), std::vector<std::string>({"MAIL.TXT", "korva.cfg"})) << c.what;
    } else {
      EXPECT_EQ(run.status, 2) << c.what;
      EXPECT_TRUE(Reported(run, err::kWriteProtected)) << c.what << "\n" << run.output;
      EXPECT_TRUE(BlockedBy(run, c.causes)) << c.what << "\n" << run.errors;
      EXPECT_EQ(dir.Bytes("MAIL.TXT.lock"), c.content) << c.what;
      EXPECT_EQ(dir.Bytes("MAIL.TXT"), original) << c.what;
      EXPECT_EQ(dir.Names().size(), 3u) << c.what;
    }
  }
  kill(alive, SIGKILL);
  WaitFor(alive);
  WaitFor(zombie);
  if (!skipped.empty()) GTEST_SKIP() << skipped << ": needs root to run the tool as another user";
}

// A dot-lock that is no ordinary file (a link, a directory, a FIFO) is
// not this run's to judge: it stops the run as a live one does, and the
// line on standard error says so.
TEST(CooperationTest, ADotLockThatCannotBeJudgedStopsTheRun) {
  struct Case {
    const char* what;
    void (*plant)(const ScratchDir& dir);
  } cases[] = {
      {"a symbolic link",
       [](const ScratchDir& dir) { ASSERT_EQ(symlink("elsewhere", (dir / "MAIL.TXT.lock").c_str()), 0); }},
      {"a directory", [](const ScratchDir& dir) { dir.MakeDir("MAIL.TXT.lock"); }},
      {"a FIFO", [](const ScratchDir& dir) { ASSERT_EQ(mkfifo((dir / "MAIL.TXT.lock").c_str(), 0644), 0); }},
  };
  const std::string text = Messages(2) + "DW;FOO;x\r\n--\r\n/ES\r\n";
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", text);
    c.plant(dir);
    ToolRun run = RunIn(dir, {"20", "MAIL.TXT"}, 10);
    EXPECT_EQ(run.status, 2) << c.what << "\n" << run.output;
    EXPECT_TRUE(BlockedBy(run, {Sentence("%1$s is not a regular file or cannot be read, so it was taken for another program's lock.", {"MAIL.TXT.lock"})}))
        << c.what << "\n" << run.errors;
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), text) << c.what;
    EXPECT_EQ(dir.Names(), std::vector<std::string>({"MAIL.TXT", "MAIL.TXT.lock", "korva.cfg"}))
        << c.what;
  }
}

// The dot-lock is the one beside the file at the end of the links: a mail
// program locks spool/taro as spool/taro.lock, whatever name the run is
// given for it, and a lock made beside the link would not keep it out.
TEST(CooperationTest, ALinkedMessageFileIsLockedBesideItsTarget) {
  ScratchDir dir;
  dir.Put("korva.cfg", kConfig);
  dir.MakeDir("spool");
  const std::string text = Messages(2) + "DW;FOO;x\r\n--\r\n/ES\r\n";
  dir.Put("spool/taro", text);
  const std::string live = std::to_string(getpid()) + "\n";  // this test's own process
  dir.Put("spool/taro.lock", live);
  ASSERT_EQ(symlink("spool/taro", (dir / "MAIL.TXT").c_str()), 0);
  ToolRun run = RunIn(dir, {"20", "MAIL.TXT"});
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_TRUE(BlockedBy(run, FreshDotLock("spool/taro.lock", getpid()))) << run.errors;
  EXPECT_EQ(dir.Bytes("spool/taro"), text);
  EXPECT_EQ(dir.Bytes("spool/taro.lock"), live);
  EXPECT_EQ(dir.Names(), std::vector<std::string>({"MAIL.TXT", "korva.cfg", "spool"}));
  EXPECT_EQ(dir.Names("spool"), std::vector<std::string>({"taro", "taro.lock"}));
}

// Two runs that meet one stale dot-lock: one takes it over (or, when it
// has a second name, removes it and makes its own) and goes on; the other
// finds the lock of the first, live, and stops with 70. The second judges
// while the first is at each step of that: it holds the stale lock's flock
// then, or its own lock's. Either way the second names the first, which
// holds the flock, and not the process the stale lock names.
TEST(CooperationTest, TwoRunsMeetingOneStaleDotLockNeverBothProceed) {
  static int second_result;
  static std::shared_ptr<FileReports> second_reports;
  ScratchDir scratch;
  static Descriptor directory;
  directory = Descriptor(open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY));
  ASSERT_GE(directory.get(), 0);
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  WaitFor(gone);
  static const auto second_judges = [] {
    DotLock second;
    second_result = second.Create(PosixCalls(), directory.get(), "MAIL.TXT", second_reports);
  };
  struct Moment {
    std::string name;
    bool second_name;  // the stale lock has another name too
    void (*hook)(PosixCalls* calls);
  };
  const std::vector<Moment> moments = {
      {"as the stale lock is taken over", false,
       [](PosixCalls* calls) {
         calls->pwrite = [](int fd, const void* data, size_t size, off_t at) {
           second_judges();
           return ::pwrite(fd, data, size, at);
         };
       }},
      {"once it is taken over", false,
       [](PosixCalls* calls) {
         calls->pwrite = [](int fd, const void* data, size_t size, off_t at) {
           const ssize_t written = ::pwrite(fd, data, size, at);
           second_judges();
           return written;
         };
       }},
      {"at the removal of a stale lock with two names", true,
       [](PosixCalls* calls) {
         calls->unlinkat = [](int at, const char* name, int flags) {
           second_judges();
           return ::unlinkat(at, name, flags);
         };
       }},
      {"once the new lock is made", true,
       [](PosixCalls* calls) {
         calls->linkat = [](int from_at, const char* from, int at, const char* name, int flags) {
           const int made = ::linkat(from_at, from, at, name, flags);
           const int error = errno;
           if (made == 0) second_judges();  // the first's own lock, the stale one gone
           errno = error;
           return made;
         };
       }},
  };
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.name);
    scratch.Put("MAIL.TXT.lock", std::to_string(gone) + "\n");
    if (moment.second_name) {
      std::remove((scratch / "other.lock").c_str());
      ASSERT_EQ(link((scratch / "MAIL.TXT.lock").c_str(), (scratch / "other.lock").c_str()), 0);
    }
    second_result = -1;
    second_reports = std::make_shared<FileReports>(nullptr);
    PosixCalls calls;
    moment.hook(&calls);
    DotLock first;
    EXPECT_EQ(first.Create(calls, directory.get(), "MAIL.TXT"), 0);
    EXPECT_EQ(second_result, err::kWriteProtected);
    EXPECT_EQ(second_reports->Take().text,
              Sentence("%1$s is the lock file of a running korva98 (process %2$s).", {"MAIL.TXT.lock", Id(getpid())}));
    EXPECT_EQ(scratch.Bytes("MAIL.TXT.lock"), std::to_string(getpid()) + "\n");
    first.Remove();
    EXPECT_FALSE(scratch.Has("MAIL.TXT.lock"));
  }
  directory = Descriptor();
  second_reports.reset();
}

// SIGINT, SIGTERM and SIGHUP at any moment of a large run end it: a line
// on standard error, the process ended by that signal, the message file
// old or new, and nothing else left (no work file, no dot-lock).
TEST(CooperationTest, AnInterruptedRunLeavesOnlyTheMessageFile) {
  const std::string old_text = Messages(Sized(60'000));
  ScratchDir dir;
  dir.Put("korva.cfg", kConfig);
  dir.Put("MAIL.TXT", old_text);
  const double started = Now();
  ASSERT_EQ(RunIn(dir, {"20", "MAIL.TXT"}).status, 0);
  const double whole_run = Now() - started;
  const std::string line = "korva98: MAIL.TXT: " + std::string("Interrupted by a signal.") + "\n";
  const std::string line_after =
      "korva98: MAIL.TXT: " + std::string("Interrupted by a signal; the message file was already replaced.") + "\n";
  constexpr int kMoments = 24;
  int stopped = 0;
  for (int moment = 0; moment < kMoments; ++moment) {
    constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    const int signal = kSignals[moment % 3];
    dir.Put("MAIL.TXT", old_text);
    ToolProcess tool(Start(dir.path(), {"20", "MAIL.TXT"}));
    // The first third right away, the rest spread over the pass once the
    // work file is there.
    if (moment >= kMoments / 3) {
      const double begun = Now();
      while (!dir.Has("MAIL.tmp") && Now() - begun < 10) Sleep(0.0005);
      Sleep(whole_run * (moment - kMoments / 3) / kMoments);
    }
    tool.Signal(signal);
    ToolRun run = tool.Wait(30);
    const std::string left = dir.Bytes("MAIL.TXT");
    ASSERT_TRUE(left == old_text) << "moment " << moment << ": " << left.size() << " bytes";
    ASSERT_EQ(dir.Names(), std::vector<std::string>({"MAIL.TXT", "korva.cfg"})) << moment;
    if (run.status == 0) continue;  // done before the signal came
    EXPECT_EQ(run.signal, signal) << moment << ": " << run.status;
    // Before the tool has set its handlers the signal ends it at once,
    // with nothing made yet.
    if (run.errors.empty()) continue;
    const std::string before_open = "korva98: " + std::string("Interrupted by a signal.") + "\n";
    EXPECT_TRUE(run.errors.ends_with(line) || run.errors.ends_with(line_after) ||
                run.errors == before_open)
        << moment << ": " << run.errors;
    ++stopped;
  }
  EXPECT_GT(stopped, 0);
}

// Names first, then locks, then contents: with several refusals at once
// the first of these is the one reported, and nothing is touched.
TEST(CooperationTest, TheFirstRefusalIsTheOneReported) {
  const std::string live = std::to_string(getpid()) + "\n";  // this test's own process
  struct Case {
    const char* what;
    std::string message_file;
    std::vector<std::pair<std::string, std::string>> files;  // besides korva.cfg
    bool fifo;  // the message file is a FIFO
    int code;
  } cases[] = {
      {"a wildcard, with a live dot-lock", "MAIL.T*T", {{"MAIL.TXT", "x"}, {"MAIL.TXT.lock", live}}, false, 64},
      {"the work file's own name, with a live dot-lock", "MAIL.TMP", {{"MAIL.TMP", "x"}, {"MAIL.TMP.lock", live}}, false, 55},
      {"a FIFO, with a live dot-lock", "MAIL.TXT", {{"MAIL.TXT.lock", live}}, true, 75},
      {"a live dot-lock, with a left-over work file", "MAIL.TXT", {{"MAIL.TXT", "x"}, {"MAIL.TXT.lock", live}, {"MAIL.tmp", "y"}}, false, 70},
      {"a left-over work file, with a body cut off", "MAIL.TXT", {{"MAIL.TXT", "DW;FOO;x\r\n"}, {"MAIL.tmp", "y"}}, false, 58},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    for (const auto& [name, bytes] : c.files) dir.Put(name, bytes);
    if (c.fifo) {
      ASSERT_EQ(mkfifo((dir / "MAIL.TXT").c_str(), 0600), 0);
    }
    const std::vector<std::string> before = dir.Names();
    ToolRun run = RunIn(dir, {"20", c.message_file});
    EXPECT_EQ(run.status, 2) << c.what;
    EXPECT_TRUE(Reported(run, c.code)) << c.what << "\n" << run.output;
    EXPECT_EQ(dir.Names(), before) << c.what;
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(dir.Bytes(name), bytes) << c.what;
  }
}

// Run as root on a user's directory, a link is followed only where the
// link's owner owns what it leads to, at every hop: a user's link to a
// root-only file is refused (75) and that file stays as it is.
TEST(CooperationTest, AnotherUsersLinkLeadsOnlyToThatUsersFiles) {
  const uid_t nobody = NobodyWhenRoot();
  if (nobody == 0) GTEST_SKIP() << "needs root and a second user to own links";
  struct Case {
    const char* what;
    uid_t link_owner;
    uid_t second_link_owner;  // 0: no second hop
    uid_t file_owner;
    bool followed;
  } cases[] = {
      {"the user's link to root's file", nobody, 0, 0, false},
      {"the user's link to the user's file", nobody, 0, nobody, true},
      {"root's link to the user's file", 0, 0, nobody, true},
      {"root's link to the user's link to root's file", 0, nobody, 0, false},
      {"the user's link to the user's link to the user's file", nobody, nobody, nobody, true},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    ScratchDir target;
    dir.Put("korva.cfg", kConfig);
    target.Put("MAIL.TXT", Messages(2) + "DW;FOO;x\r\n--\r\n/ES\r\n", 0600);
    ASSERT_EQ(chown((target / "MAIL.TXT").c_str(), c.file_owner, c.file_owner), 0);
    std::string points_to = target / "MAIL.TXT";
    if (c.second_link_owner != 0) {
      ASSERT_EQ(symlink(points_to.c_str(), (target / "HOP.TXT").c_str()), 0);
      ASSERT_EQ(lchown((target / "HOP.TXT").c_str(), c.second_link_owner, c.second_link_owner), 0);
      points_to = target / "HOP.TXT";
    }
    ASSERT_EQ(symlink(points_to.c_str(), (dir / "MAIL.TXT").c_str()), 0);
    ASSERT_EQ(lchown((dir / "MAIL.TXT").c_str(), c.link_owner, c.link_owner), 0);
    ToolRun run = RunIn(dir, {"20", "MAIL.TXT"});
    const std::string text = target.Bytes("MAIL.TXT");
    if (c.followed) {
      EXPECT_EQ(run.status, 0) << c.what << "\n" << run.output;
      EXPECT_NE(text.find("S1\r\n"), std::string::npos) << c.what;
    } else {
      EXPECT_EQ(run.status, 2) << c.what;
      EXPECT_TRUE(Reported(run, err::kPathAccess)) << c.what << "\n" << run.output;
      EXPECT_EQ(text, Messages(2) + "DW;FOO;x\r\n--\r\n/ES\r\n") << c.what;
    }
    EXPECT_EQ(target.Names().size(), c.second_link_owner != 0 ? 2u : 1u) << c.what;
    EXPECT_EQ(dir.Names().size(), 2u) << c.what;
  }
}

// The binary form of an access ACL, as the kernel keeps it.
std::string Acl(std::vector<std::array<std::uint32_t, 3>> entries) {
  std::string bytes("\x02\x00\x00\x00", 4);
  for (const auto& [tag, perm, id] : entries) {
    bytes.push_back(static_cast<char>(tag));
    bytes.push_back(static_cast<char>(tag >> 8));
    bytes.push_back(static_cast<char>(perm));
    bytes.push_back(static_cast<char>(perm >> 8));
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(id >> shift));
  }
  return bytes;
}

constexpr std::uint32_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10,
                        kOther = 0x20, kNoId = 0xFFFFFFFF;

std::string Attribute(const std::string& path, const char* name) {
  char value[4096];
  const ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? "<none>" : std::string(value, static_cast<std::size_t>(size));
}

bool RunCommand(const std::string& command) { return std::system(command.c_str()) == 0; }

// The replace keeps the message file's ACL and its other attributes; a
// group that cannot be carried over gets no access, through the ACL's
// owning-group entry when there is an ACL, else the mode's group bits.
TEST(CooperationTest, TheReplaceKeepsAclsAndAttributes) {
  ScratchDir probe;
  probe.Put("f", "x");
  if (setxattr((probe / "f").c_str(), "user.korva", "1", 1, 0) != 0) {
    GTEST_SKIP() << "this file system takes no user attributes: " << std::strerror(errno);
  }
  if (!RunCommand("setfacl -m u:2002:rw " + (probe / "f") + " 2>/dev/null")) {
    GTEST_SKIP() << "setfacl is missing or this file system takes no ACLs";
  }
  const std::string kWithPlaceholder = Messages(2) + "DW;FOO;x\r\n--\r\n/ES\r\n";
  {  // root: everything carried over
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", kWithPlaceholder, 0640);
    const std::string file = dir / "MAIL.TXT";
    ASSERT_TRUE(RunCommand("setfacl -m u:2002:rw,g::-,m::rw " + file));
    ASSERT_EQ(setxattr(file.c_str(), "user.note", "kept", 4, 0), 0);
    const std::string acl = Attribute(file, kAccessAclName);
    ToolRun run = RunIn(dir, {"20", "MAIL.TXT"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(dir.Bytes("MAIL.TXT").find("S1"), std::string::npos);
    EXPECT_EQ(Attribute(file, kAccessAclName), acl);
    EXPECT_EQ(Attribute(file, "user.note"), "kept");
  }
  const uid_t nobody = NobodyWhenRoot();
  if (nobody == 0) GTEST_SKIP() << "the group rule needs root and a second user";
  ScratchDir tools;
  ASSERT_EQ(chmod(tools.path().c_str(), 0755), 0);
  for (bool with_acl : {true, false}) {
    // The user's file in root's group, which the user is not in.
    ScratchDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    dir.Put("korva.cfg", kConfig, 0644);
    dir.Put("MAIL.TXT", kWithPlaceholder, 0664);
    const std::string file = dir / "MAIL.TXT";
    ASSERT_EQ(chown(file.c_str(), nobody, 0), 0);
    if (with_acl) {
      ASSERT_TRUE(RunCommand("setfacl -m u:2002:rw,g::rw,m::rw " + file));
    }
    ToolStart start = Start(dir.path(), {"20", "MAIL.TXT"});
    start.user = nobody;
    start.program = ToolCopyIn(tools);
    ToolRun run = ToolProcess(start).Wait(10);
    ASSERT_EQ(run.status, 0) << run.output;
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, nobody);
    EXPECT_NE(info.st_gid, 0u);
    if (with_acl) {
      EXPECT_EQ(Attribute(file, kAccessAclName),
                Acl({{kUserObj, 6, kNoId}, {kUser, 6, 2002}, {kGroupObj, 0, kNoId},
                     {kMask, 6, kNoId}, {kOther, 4, kNoId}}));
      EXPECT_EQ(info.st_mode & 0777, 0664u);  // the group bits are the mask
    } else {
      EXPECT_EQ(Attribute(file, kAccessAclName), "<none>");
      EXPECT_EQ(info.st_mode & 0777, 0604u);
    }
  }
}

}  // namespace
}  // namespace korva::testing
