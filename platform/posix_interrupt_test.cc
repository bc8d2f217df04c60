#include "platform/posix_interrupt.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "tests/posix_tool_process.h"
#include "tests/scratch_dir.h"
#include "tests/test_support.h"

namespace korva {
namespace {

constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGALRM,   SIGTERM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};

// The Japanese catalogue's texts, written here as UTF-8 and converted, so
// a wrong byte on either side shows.
TEST(InterruptTest, TheLinesTextsInJapanese) {
  const Catalogue& texts = testing::JapaneseTexts();
  EXPECT_EQ(texts.Translate("Interrupted by a signal."), testing::Sjis("シグナルで中断しました"));
  EXPECT_EQ(texts.Translate("Interrupted by a signal; the message file was already replaced."),
            testing::Sjis("シグナルで中断しました(置き換えは済んでいます)"));
}

// Held back, a signal waits; it is handled once they are let through.
// Every one that ends a run is held, not just the keyboard's.
TEST(InterruptTest, SignalsHeldBackWait) {
  static volatile sig_atomic_t seen = 0;
  for (int signal : kEndingSignals) {
    SCOPED_TRACE(strsignal(signal));
    struct sigaction saved;
    struct sigaction counting {};
    counting.sa_handler = [](int) { seen = seen + 1; };
    ASSERT_EQ(sigaction(signal, &counting, &saved), 0);
    seen = 0;
    {
      InterruptsHeld held;
      raise(signal);
      EXPECT_EQ(seen, 0);
    }
    EXPECT_EQ(seen, 1);
    sigaction(signal, &saved, nullptr);
  }
}

// Runs `child` in a child process with its standard error on a file of
// `dir`; its wait status.
template <typename Child>
int WaitStatusOf(const ScratchDir& dir, Child child) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int errors = open((dir / "errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (errors < 0 || dup2(errors, STDERR_FILENO) < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
    child();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

void Note(Undo what, int directory, const char* leaf) {
  struct stat info;
  if (fstatat(directory, leaf, &info, 0) != 0) _exit(126);
  NoteForUndo(what, directory, leaf, info.st_dev, info.st_ino);
}

// The handler removes the noted files that are still the files noted
// (one put in the place of the noted work file is another program's and
// stays), writes the noted line and ends the process by the signal
// itself, so that its parent sees what ended it. Cores are allowed here,
// and still none is dumped: one would hold mail text.
TEST(InterruptTest, EachSignalCleansUpThenEndsTheProcessByItself) {
  for (int signal : kEndingSignals) {
    SCOPED_TRACE(strsignal(signal));
    ScratchDir dir;
    dir.Put("MAIL.TXT.lock", "1\n");
    dir.Put("MAIL.tmp", "work");
    const int status = WaitStatusOf(dir, [&] {
      const rlimit cores{RLIM_INFINITY, RLIM_INFINITY};
      if (setrlimit(RLIMIT_CORE, &cores) != 0) _exit(126);
      HandleInterrupts();
      const int here = open(".", O_RDONLY | O_DIRECTORY);
      Note(Undo::kDotLock, here, "MAIL.TXT.lock");
      Note(Undo::kWorkFile, here, "MAIL.tmp");
      if (rename("MAIL.tmp", "MAIL.old") != 0 || symlink("MAIL.old", "MAIL.tmp") != 0) _exit(126);
      NoteInterruptLine("korva98: interrupted\n");
      raise(signal);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_EQ(WTERMSIG(status), signal);
    if (testing::CoreLimitIsHonoured()) {
      EXPECT_FALSE(WCOREDUMP(status));
    }
    EXPECT_EQ(dir.Bytes("errors"), "korva98: interrupted\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string>({"MAIL.old", "MAIL.tmp", "errors"}));
  }
}

// What nohup or a shell set to be ignored stays ignored; the faults, and
// SIGPIPE (the host's to decide), keep whatever they had.
TEST(InterruptTest, OnlyTheSignalsNotIgnoredAreTakenOver) {
  ScratchDir dir;
  const int status = WaitStatusOf(dir, [] {
    for (int signal : kEndingSignals) {
      if (signal != SIGTERM) std::signal(signal, SIG_IGN);
    }
    constexpr int kLeftAlone[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE};
    struct sigaction before[std::size(kLeftAlone)];
    for (std::size_t i = 0; i < std::size(kLeftAlone); ++i) sigaction(kLeftAlone[i], nullptr, &before[i]);
    HandleInterrupts();
    for (std::size_t i = 0; i < std::size(kLeftAlone); ++i) {
      struct sigaction now;
      sigaction(kLeftAlone[i], nullptr, &now);
      if (now.sa_handler != before[i].sa_handler) _exit(10 + static_cast<int>(i));
    }
    for (int signal : kEndingSignals) {
      if (signal != SIGTERM) raise(signal);  // ignored: nothing happens
    }
    raise(SIGTERM);  // taken over: ends the process
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
}  // namespace korva
