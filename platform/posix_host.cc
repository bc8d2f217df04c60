#include "platform/posix_host.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <ctime>
#include <utility>

#include "ground/dos_errors.h"
#include "platform/dos_name.h"
#include "platform/posix_errors.h"
#include "platform/posix_files.h"
#include "platform/system_host.h"

namespace korva {

namespace {

std::string AdoptUserLocale() {
  std::setlocale(LC_ALL, "");
  return nl_langinfo(CODESET);
}

// A standard descriptor that was closed would be taken by the next file
// opened, and the run's own screen text and error line would then be
// written into korva.cfg or the work file. Each closed one is opened on
// /dev/null, or where there is none on the root directory, which takes no
// write.
void OpenClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened < 0) opened = open("/", O_RDONLY | O_DIRECTORY);
    // The lowest free descriptor is this one, as those below are open.
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

// Past the file-size limit a write then fails with EFBIG, reported as a
// full disk, instead of the signal ending the run without a word.
std::string TakeOverProcess() {
  OpenClosedStandardDescriptors();
  std::signal(SIGXFSZ, SIG_IGN);
  return AdoptUserLocale();
}

// Writes all the bytes; 0, or the error number of the write that failed.
int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return DosErrorForWriteErrno(errno);
    // Nothing taken and no reason given is taken for a full disk.
    if (written == 0) return err::kDiskFull;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

// Puts the terminal back as it was found; TCSAFLUSH also drops whatever
// else the key sent (the rest of an escape sequence).
class TerminalModeGuard {
 public:
  explicit TerminalModeGuard(const termios& saved) : saved_(saved) {}
  ~TerminalModeGuard() { tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_); }
  TerminalModeGuard(const TerminalModeGuard&) = delete;
  TerminalModeGuard& operator=(const TerminalModeGuard&) = delete;

 private:
  termios saved_;
};

// Reads and drops the lines typed ahead. True when the input has ended:
// a read that gives nothing, as the end-of-input key at the start of a
// line makes it, or a terminal that has hung up.
bool InputEndedWhileDiscarding() {
  char keys[256];
  for (;;) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t got = read(STDIN_FILENO, keys, sizeof keys);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return true;
  }
}

void Pause(long nanoseconds) {
  timespec left{0, nanoseconds};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace

PosixHost::PosixHost(int argc, const char* const* argv)
    : PosixHost(argc, argv, TakeOverProcess()) {}

PosixHost::PosixHost(int argc, const char* const* argv, std::string codeset,
                     const PosixCalls& calls)
    : charset_(std::move(codeset)), calls_(calls), last_input_owner_(geteuid()) {
  for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
}

int PosixHost::CommandArguments(std::string* text) {
  text->clear();
  std::string converted;
  for (const std::string& argument : arguments_) {
    if (!charset_.ToCp932(argument, &converted)) return err::kMalformedName;
    if (&argument != &arguments_.front()) text->push_back(' ');
    text->append(converted);
  }
  return 0;
}

int PosixHost::OpenInput(const std::string& name, InputLock lock,
                         std::unique_ptr<InputFile>* file) {
  HostPath where;
  if (int error = ResolveDosName(name, charset_, &where)) return error;
  return OpenInputFile(where, charset_.FoldCase(AbsolutePath(where.path)), lock, file,
                       &last_input_owner_);
}

int PosixHost::CreateOutput(const std::string& name, std::unique_ptr<OutputFile>* file) {
  HostPath where;
  if (int error = ResolveDosName(name, charset_, &where)) return error;
  return CreateWorkFile(calls_, charset_, where, charset_.FoldCase(AbsolutePath(where.path)),
                        last_input_owner_, file);
}

int PosixHost::Identify(const std::string& name, FileIdentity* identity) {
  HostPath where;
  if (int error = ResolveDosName(name, charset_, &where)) return error;
  struct stat info;
  const bool exists = stat(where.path.c_str(), &info) == 0;
  *identity = IdentityOf(charset_.FoldCase(AbsolutePath(where.path)), exists ? &info : nullptr);
  return 0;
}

int PosixHost::FollowLinks(const std::string& name, std::string* target) {
  HostPath where;
  if (int error = ResolveDosName(name, charset_, &where)) return error;
  std::string final_path;
  if (int error = FollowLinkPath(where.path, &final_path)) return error;
  if (final_path == where.path) {
    *target = name;
    return 0;
  }
  // Back to the form of the names given here, with "\" between the
  // components as the driver splits them; a "\" inside a component
  // would be taken for one.
  if (final_path.find('\\') != std::string::npos) return err::kMalformedName;
  if (!charset_.ToCp932(final_path, target)) return err::kMalformedName;
  for (char& c : *target) {
    if (c == '/') c = '\\';  // 0x2F is never the second byte of a character
  }
  return 0;
}

ClockReading PosixHost::Now() {
  ClockReading reading;
  timespec now;
  tm local;
  if (clock_gettime(CLOCK_REALTIME, &now) != 0 || !localtime_r(&now.tv_sec, &local)) {
    return reading;
  }
  reading.hour = local.tm_hour;
  reading.minute = local.tm_min;
  reading.second = local.tm_sec;
  reading.hundredths = static_cast<int>(now.tv_nsec / 1000 / 10000);
  return reading;
}

// A terminal shows the locale's characters; redirected output stays CP932,
// byte for byte.
void PosixHost::ShowOn(int fd, std::string_view bytes) {
  if (!charset_.passes_cp932_through() && isatty(fd)) {
    std::string shown = charset_.FromCp932ForDisplay(bytes);
    WriteAll(fd, shown.data(), shown.size());
    return;
  }
  WriteAll(fd, bytes.data(), bytes.size());
}

void PosixHost::Show(std::string_view bytes) { ShowOn(STDOUT_FILENO, bytes); }

void PosixHost::ShowErrorLine(std::string_view line) {
  std::string bytes(line);
  bytes.push_back('\n');
  ShowOn(STDERR_FILENO, bytes);
}

int PosixHost::WriteOutput(std::string_view bytes) {
  return WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

// A job in the background of its terminal would be stopped by reading a
// key (SIGTTIN) or by setting the terminal's mode (SIGTTOU), and would stay
// stopped until brought to the foreground: only the foreground process
// group of the terminal waits.
FileIdentity PosixHost::StandardOutputIdentity() {
  struct stat info;
  const bool file = fstat(STDOUT_FILENO, &info) == 0 && S_ISREG(info.st_mode);
  return IdentityOf(std::string(), file ? &info : nullptr);
}

bool PosixHost::Interactive() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

void PosixHost::WaitForKey() {
  Pause(500'000'000);
  termios saved;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;  // not a terminal: no key to wait for
  if (InputEndedWhileDiscarding()) return;
  tcflush(STDIN_FILENO, TCIFLUSH);  // a line typed ahead but not ended
  TerminalModeGuard restore(saved);
  termios raw = saved;
  // ISIG off as well: Ctrl-C is a key like any other here, and the
  // terminal is always put back.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
  char key;
  while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
}

std::unique_ptr<Host> MakeSystemHost(int argc, const char* const* argv) {
  return std::make_unique<PosixHost>(argc, argv);
}

}  // namespace korva
