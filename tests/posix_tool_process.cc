#include "tests/posix_tool_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace korva::testing {
namespace {

std::string Drain(int fd) {
  std::string bytes;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(got));
  return bytes;
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// In the child: makes it a session leader whose controlling terminal is
// `terminal`, as a login shell is, and runs the tool as a job of it in a
// process group of its own, in the foreground or not. Returns in the job;
// the shell itself waits and ends with the job's status, or with
// kStoppedByTerminal when the terminal stopped the job.
void BecomeJobOfTerminal(int terminal, TerminalJob job) {
  if (setsid() < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0) _exit(126);
  const pid_t tool = fork();
  if (tool < 0) _exit(126);
  if (tool == 0) {
    setpgid(0, 0);
    if (job == TerminalJob::kForeground) {
      // A background group asking for the terminal is itself stopped.
      signal(SIGTTOU, SIG_IGN);
      if (tcsetpgrp(terminal, getpgrp()) != 0) _exit(126);
      signal(SIGTTOU, SIG_DFL);
    }
    return;
  }
  int status = 0;
  while (waitpid(tool, &status, WUNTRACED) < 0 && errno == EINTR) {
  }
  if (WIFSTOPPED(status)) {
    kill(tool, SIGKILL);
    waitpid(tool, &status, 0);
    _exit(kStoppedByTerminal);
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
}

// In the child: what the tool inherits of signals is what the start asks
// for, not what the test runner happened to set.
void SetSignalsForExec(const std::vector<int>& ignored) {
  for (int signal = 1; signal < NSIG; ++signal) std::signal(signal, SIG_DFL);
  for (int signal : ignored) std::signal(signal, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// A pipe whose read end is already closed: every write to it fails, or
// raises SIGPIPE.
int PipeWithoutReader() {
  int fds[2];
  if (pipe(fds) != 0) _exit(126);
  close(fds[0]);
  return fds[1];
}

// In the child, between fork and exec.
[[noreturn]] void StartChild(const ToolStart& start, int output, int errors) {
  if (start.gate >= 0) {
    char ignored;
    while (read(start.gate, &ignored, 1) < 0 && errno == EINTR) {
    }
  }
  SetSignalsForExec(start.ignored_signals);
  if (start.reader_gone) output = PipeWithoutReader();
  if (start.terminal >= 0 && start.job != TerminalJob::kNone) {
    BecomeJobOfTerminal(start.terminal, start.job);
  }
  int input = start.terminal >= 0 ? start.terminal : open("/dev/null", O_RDONLY);
  dup2(input, 0);
  dup2(start.terminal >= 0 && start.terminal_output ? start.terminal : output, 1);
  dup2(errors, 2);
  if (!start.cwd.empty() && chdir(start.cwd.c_str()) != 0) _exit(126);
  if (start.file_size_limit != RLIM_INFINITY) {
    rlimit limit{start.file_size_limit, start.file_size_limit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
  }
  if (start.address_space_limit != RLIM_INFINITY) {
    rlimit limit{start.address_space_limit, start.address_space_limit};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
  }
  if (start.cores_allowed) {
    rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
    if (setrlimit(RLIMIT_CORE, &limit) != 0) _exit(126);
  }
  if (start.user != 0) {
    if (setgroups(0, nullptr) != 0 || setgid(start.user) != 0 || setuid(start.user) != 0) _exit(126);
  }
  setenv("LC_ALL", start.locale.c_str(), 1);
  PinClockForExec(start.faketime);
  std::vector<std::string> argv = {start.program.empty() ? KORVA_EXE : start.program};
  argv.insert(argv.end(), start.args.begin(), start.args.end());
  std::vector<char*> raw;
  for (std::string& arg : argv) raw.push_back(arg.data());
  raw.push_back(nullptr);
  // Closed last: the steps above need nothing of them, and a failed exec
  // then has nowhere to complain to.
  if (start.standard_descriptors_closed) {
    for (int fd = 0; fd <= 2; ++fd) close(fd);
  }
  execvp(raw[0], raw.data());
  _exit(127);
}

}  // namespace

const std::string& FaketimeLibrary() {
  static const std::string library = [] {
    for (const char* candidate : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                                  "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                                  "/usr/lib/faketime/libfaketime.so.1",
                                  "/usr/local/lib/faketime/libfaketime.so.1"}) {
      if (access(candidate, R_OK) == 0) return std::string(candidate);
    }
    return std::string();
  }();
  return library;
}

void PinClockForExec(const std::string& faketime) {
  if (faketime.empty()) return;
  // libfaketime preloaded directly: the faketime wrapper names a semaphore
  // after the moment it starts, and wrappers started together collide.
  setenv("LD_PRELOAD", FaketimeLibrary().c_str(), 1);
  setenv("FAKETIME", faketime.c_str(), 1);
  // The clock only: faked file times would make every file look changed.
  setenv("NO_FAKE_STAT", "1", 1);
}

ToolProcess::ToolProcess(const ToolStart& start) {
  int output[2];
  int errors[2];
  if (pipe2(output, O_CLOEXEC) != 0 || pipe2(errors, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) StartChild(start, output[1], errors[1]);
  close(output[1]);
  close(errors[1]);
  output_ = output[0];
  errors_ = errors[0];
}

ToolProcess::~ToolProcess() {
  if (pid_ > 0) {
    Kill();
    waitpid(pid_, nullptr, 0);
  }
  if (output_ >= 0) close(output_);
  if (errors_ >= 0) close(errors_);
}

void ToolProcess::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

void ToolProcess::Kill() {
  if (pid_ > 0) kill(pid_, SIGKILL);
}

ToolRun ToolProcess::Wait(double seconds) {
  ToolRun run;
  const double deadline = Now() + seconds;
  int status = 0;
  for (;;) {
    pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) break;
    if (Now() > deadline) {
      Kill();
      waitpid(pid_, &status, 0);
      pid_ = -1;
      run.status = -1;
      return run;
    }
    Sleep(0.002);
  }
  pid_ = -1;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.core_dumped = WIFSIGNALED(status) && WCOREDUMP(status);
  SetNonBlocking(output_);
  SetNonBlocking(errors_);
  run.output = Drain(output_);
  run.errors = Drain(errors_);
  return run;
}

StartGate::StartGate() {
  if (pipe2(fds_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
}

StartGate::~StartGate() {
  close(fds_[0]);
  close(fds_[1]);
}

void StartGate::Open(int children) {
  const std::string bytes(static_cast<std::size_t>(children), 'x');
  if (write(fds_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("gate");
  }
}

bool CoreLimitIsHonoured() {
  std::ifstream pattern("/proc/sys/kernel/core_pattern");
  std::string text;
  std::getline(pattern, text);
  return !text.starts_with("|");
}

uid_t NobodyWhenRoot() {
  if (geteuid() != 0) return 0;
  const passwd* nobody = getpwnam("nobody");
  return nobody ? nobody->pw_uid : 65534;
}

std::string ToolCopyIn(const ScratchDir& dir) {
  std::filesystem::copy_file(KORVA_EXE, dir / "korva98",
                             std::filesystem::copy_options::overwrite_existing);
  chmod((dir / "korva98").c_str(), 0755);
  return dir / "korva98";
}

void Sleep(double seconds) {
  timespec left{static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace korva::testing
