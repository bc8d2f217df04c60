#include "platform/posix_dot_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <string_view>

#include "ground/dos_errors.h"
#include "platform/posix_errors.h"
#include "platform/posix_interrupt.h"

namespace korva {
namespace {

// Tries after a lock that vanished between the look and the open.
constexpr int kLookAttempts = 8;

// The process id a dot-lock holds: decimal ASCII, blanks around it.
pid_t ProcessIdIn(const std::string& content) {
  std::string_view text(content);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  long pid = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  if (error != std::errc() || end != text.data() + text.size() || pid <= 0 || pid > INT_MAX) {
    return 0;
  }
  return static_cast<pid_t>(pid);
}

std::string ReadSmallFile(const char* path) {
  std::string bytes;
  Descriptor fd(open(path, O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return bytes;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd.get(), buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(got));
  return bytes;
}

// When `pid` started, in seconds since the epoch; 0 when it cannot be told.
time_t StartTime(pid_t pid) {
  const std::string stat = ReadSmallFile(("/proc/" + std::to_string(pid) + "/stat").c_str());
  // The command name in parentheses may hold anything; fields follow it.
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return 0;
  std::size_t at = name_end + 2;
  // The start time is field 22, the 20th after the name.
  for (int field = 3; field < 22 && at < stat.size(); ++field) {
    at = stat.find(' ', at);
    if (at == std::string::npos) return 0;
    ++at;
  }
  unsigned long long ticks = 0;
  if (std::from_chars(stat.data() + at, stat.data() + stat.size(), ticks).ec != std::errc()) {
    return 0;
  }
  const std::string system = ReadSmallFile("/proc/stat");
  const std::size_t btime = system.find("\nbtime ");
  if (btime == std::string::npos) return 0;
  long long boot = 0;
  const char* digits = system.data() + btime + 7;
  if (std::from_chars(digits, system.data() + system.size(), boot).ec != std::errc()) return 0;
  const long per_second = sysconf(_SC_CLK_TCK);
  if (per_second <= 0) return 0;
  return static_cast<time_t>(boot + static_cast<long long>(ticks) / per_second);
}

bool ProcessExists(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

bool DotLockIsStale(const std::string& content, time_t made, time_t now) {
  const pid_t pid = ProcessIdIn(content);
  if (pid == 0) return now - made > kUnreadableDotLockAge;
  if (!ProcessExists(pid)) return true;
  // A process id used again: the lock's maker is gone. Start times are
  // whole seconds (clock ticks since a boot time in seconds).
  const time_t started = StartTime(pid);
  return started != 0 && started > made + 1;
}

int DotLock::Create(const PosixCalls& calls, int directory, const std::string& leaf) {
  Remove();
  const std::string name = leaf + ".lock";
  long longest = fpathconf(directory, _PC_NAME_MAX);
  if (longest <= 0) longest = NAME_MAX;
  if (name.size() > static_cast<std::size_t>(longest)) return err::kMalformedName;
  int removed_stale = 0;
  for (int attempt = 0; attempt < kLookAttempts; ++attempt) {
    {
      InterruptsHeld held;
      int fd;
      do {
        fd = calls.openat(directory, name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
      } while (fd < 0 && errno == EINTR);
      if (fd >= 0) {
        Descriptor made(fd);
        struct stat info;
        if (fstat(fd, &info) == 0) {
          NoteForUndo(Undo::kDotLock, directory, name.c_str(), info.st_dev, info.st_ino);
        }
        directory_ = directory;
        name_ = name;
        fd_ = std::move(made);
        // Another run judging this lock holds its flock only for a moment.
        while (flock(fd_.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
        char text[32];
        const int size = std::snprintf(text, sizeof text, "%d\n", static_cast<int>(getpid()));
        if (calls.write(fd_.get(), text, static_cast<std::size_t>(size)) != size) {
          const int error = errno;
          Remove();
          return DosErrorForWriteErrno(error);
        }
        return 0;
      }
    }
    if (errno != EEXIST) return DosErrorForErrno(errno);
    // Someone's lock: a live one stops the run.
    Descriptor found(openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (found.get() < 0) {
      if (errno == ENOENT) continue;  // released meanwhile
      return err::kWriteProtected;  // a link or something unreadable: not ours to judge
    }
    if (flock(found.get(), LOCK_EX | LOCK_NB) != 0) return err::kWriteProtected;  // a run holds it
    struct stat info;
    if (fstat(found.get(), &info) != 0 || !S_ISREG(info.st_mode)) return err::kWriteProtected;
    char buffer[64];
    const ssize_t got = read(found.get(), buffer, sizeof buffer);
    const std::string content(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
    if (!DotLockIsStale(content, info.st_mtim.tv_sec, time(nullptr))) return err::kWriteProtected;
    if (removed_stale > 0) return err::kWriteProtected;  // tried once more already
    struct stat named;
    if (fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != info.st_dev || named.st_ino != info.st_ino) {
      continue;  // replaced meanwhile: judged afresh
    }
    if (calls.unlinkat(directory, name.c_str(), 0) != 0 && errno != ENOENT) {
      return DosErrorForErrno(errno);
    }
    ++removed_stale;
  }
  return err::kWriteProtected;
}

void DotLock::Remove() {
  if (fd_.get() < 0) return;
  InterruptsHeld held;
  struct stat mine, named;
  if (fstat(fd_.get(), &mine) == 0 &&
      fstatat(directory_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      mine.st_dev == named.st_dev && mine.st_ino == named.st_ino) {
    unlinkat(directory_, name_.c_str(), 0);
  }
  ForgetUndo(Undo::kDotLock);
  fd_ = Descriptor();
}

}  // namespace korva
