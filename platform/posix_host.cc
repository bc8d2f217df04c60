#include "platform/posix_host.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <ctime>
#include <utility>

#include "ground/dos_errors.h"
#include "platform/dos_name.h"
#include "platform/posix_errors.h"

namespace korva {

namespace {

std::string AdoptUserLocale() {
  std::setlocale(LC_ALL, "");
  return nl_langinfo(CODESET);
}

// Closes a descriptor on every path out; Release() hands it over.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// ENOENT for a name whose directory is missing is a missing path (76),
// not a missing file (53).
int MissingError(const HostPath& where) {
  struct stat info;
  if (stat(where.directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    return err::kFileNotFound;
  }
  return err::kPathNotFound;
}

int ErrorForName(int error, const HostPath& where) {
  return error == ENOENT ? MissingError(where) : DosErrorForErrno(error);
}

FileIdentity IdentityOf(const HostPath& where, const Charset& charset,
                        const struct stat* info) {
  FileIdentity identity;
  identity.folded_name = charset.FoldCase(AbsolutePath(where.path));
  if (info) {
    identity.exists = true;
    identity.device = static_cast<std::uint64_t>(info->st_dev);
    identity.inode = static_cast<std::uint64_t>(info->st_ino);
  }
  return identity;
}

int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return DosErrorForWriteErrno(errno);
    }
    // A regular file takes at least one byte or says why not; nothing
    // written and no reason is taken for a full disk.
    if (written == 0) return err::kDiskFull;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

// Makes what was written to `fd` durable. Descriptors that cannot be
// synchronised (a pipe, a terminal, /dev/null) have nothing to make
// durable.
int SyncDescriptor(int fd) {
  if (fsync(fd) == 0 || errno == EINVAL || errno == EROFS) return 0;
  return DosErrorForWriteErrno(errno);
}

class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(int fd, std::int64_t size, FileIdentity identity)
      : fd_(fd), size_(size), identity_(std::move(identity)) {}

  int Read(char* buffer, std::size_t capacity, std::size_t* count) override {
    *count = 0;
    ssize_t got;
    do {
      got = read(fd_.get(), buffer, capacity);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return DosErrorForErrno(errno);
    *count = static_cast<std::size_t>(got);
    return 0;
  }
  std::int64_t Size() const override { return size_; }
  const FileIdentity& identity() const override { return identity_; }

 private:
  Descriptor fd_;
  std::int64_t size_;
  FileIdentity identity_;
};

class PosixOutputFile final : public OutputFile {
 public:
  PosixOutputFile(int fd, FileIdentity identity) : fd_(fd), identity_(std::move(identity)) {}

  int Write(const char* data, std::size_t size) override {
    if (fd_.get() < 0) return err::kBadFileName;  // already closed
    return WriteAll(fd_.get(), data, size);
  }
  int Close() override {
    if (fd_.get() < 0) return 0;
    int error = SyncDescriptor(fd_.get());
    // The descriptor is gone after close(2) whatever it returns, so it is
    // never retried; a late write failure (NFS) still shows here.
    if (close(fd_.Release()) != 0 && error == 0 && errno != EINTR) {
      error = DosErrorForWriteErrno(errno);
    }
    return error;
  }
  const FileIdentity& identity() const override { return identity_; }

 private:
  Descriptor fd_;
  FileIdentity identity_;
};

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

void Pause(long nanoseconds) {
  timespec left{0, nanoseconds};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace

PosixHost::PosixHost(int argc, const char* const* argv)
    : PosixHost(argc, argv, AdoptUserLocale()) {}

PosixHost::PosixHost(int argc, const char* const* argv, std::string codeset)
    : charset_(std::move(codeset)) {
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

int PosixHost::OpenInput(const std::string& name, std::unique_ptr<InputFile>* file) {
  HostPath where;
  if (int error = ResolveDosName(name, charset_, &where)) return error;
  Descriptor fd(OpenRetrying(where.path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return ErrorForName(errno, where);
  struct stat info;
  if (fstat(fd.get(), &info) != 0) return DosErrorForErrno(errno);
  if (S_ISDIR(info.st_mode)) return err::kPathAccess;
  *file = std::make_unique<PosixInputFile>(fd.Release(), static_cast<std::int64_t>(info.st_size),
                                           IdentityOf(where, charset_, &info));
  return 0;
}

int PosixHost::CreateOutput(const std::string& name, std::unique_ptr<OutputFile>* file) {
  HostPath where;
  if (int error = ResolveDosName(name, charset_, &where)) return error;
  Descriptor fd(OpenRetrying(where.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) return ErrorForName(errno, where);
  struct stat info;
  if (fstat(fd.get(), &info) != 0) return DosErrorForErrno(errno);
  *file = std::make_unique<PosixOutputFile>(fd.Release(), IdentityOf(where, charset_, &info));
  return 0;
}

int PosixHost::Identify(const std::string& name, FileIdentity* identity) {
  HostPath where;
  if (int error = ResolveDosName(name, charset_, &where)) return error;
  struct stat info;
  const bool exists = stat(where.path.c_str(), &info) == 0;
  *identity = IdentityOf(where, charset_, exists ? &info : nullptr);
  return 0;
}

int PosixHost::ReplaceFile(const std::string& from, const std::string& to) {
  HostPath source, target;
  if (int error = ResolveDosName(from, charset_, &source)) return error;
  if (int error = ResolveDosName(to, charset_, &target)) return error;
  struct stat target_info, source_info;
  if (stat(target.path.c_str(), &target_info) != 0) return ErrorForName(errno, target);
  if (!S_ISREG(target_info.st_mode)) return err::kPathAccess;
  // The read-only attribute of DOS: without the owner's write bit the
  // file may not be deleted. The bit itself is tested, since root may
  // write anything.
  if ((target_info.st_mode & S_IWUSR) == 0) return err::kPathAccess;
  if (stat(source.path.c_str(), &source_info) != 0) return ErrorForName(errno, source);
  if (chmod(source.path.c_str(), target_info.st_mode & 07777) != 0) {
    return ErrorForName(errno, source);
  }
  if (rename(source.path.c_str(), target.path.c_str()) != 0) {
    const int error = DosErrorForRenameErrno(errno);
    chmod(source.path.c_str(), source_info.st_mode & 07777);  // both stay as they were
    return error;
  }
  // The rename is done; syncing the directory makes it survive a crash.
  // A directory that cannot be opened leaves it to the file system.
  Descriptor directory(OpenRetrying(target.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) return 0;
  return SyncDescriptor(directory.get());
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

bool PosixHost::Interactive() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

void PosixHost::WaitForKey() {
  Pause(500'000'000);
  tcflush(STDIN_FILENO, TCIFLUSH);
  termios saved;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;  // not a terminal: no key to wait for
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

}  // namespace korva
