#include "platform/posix_dot_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <string_view>

#include "ground/dos_errors.h"
#include "platform/dos_name.h"
#include "platform/posix_errors.h"
#include "platform/posix_interrupt.h"
#include "platform/posix_lock_holders.h"
#include "platform/posix_refusals.h"
#include "text/sentence.h"

namespace korva {
namespace {

// Tries after a lock that vanished between the look and the open.
constexpr int kLookAttempts = 8;

// The process id a dot-lock holds on its first line: decimal ASCII,
// blanks around it. A second line (a run's mark) is not part of it.
pid_t ProcessIdIn(const std::string& content) {
  std::string_view text(content);
  text = text.substr(0, text.find('\n'));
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

// When `pid` started, in seconds since the epoch; 0 when it cannot be told.
time_t StartTime(pid_t pid) {
  const std::string stat = ReadProcFile(("/proc/" + std::to_string(pid) + "/stat").c_str());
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
  const std::string system = ReadProcFile("/proc/stat");
  const std::size_t btime = system.find("\nbtime ");
  if (btime == std::string::npos) return 0;
  long long boot = 0;
  const char* digits = system.data() + btime + 7;
  if (std::from_chars(digits, system.data() + system.size(), boot).ec != std::errc()) return 0;
  const long per_second = sysconf(_SC_CLK_TCK);
  if (per_second <= 0) return 0;
  return static_cast<time_t>(boot + static_cast<long long>(ticks) / per_second);
}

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

namespace {

// Line 1 of this run's lock: its process id.
std::string ProcessIdLine() { return std::to_string(getpid()) + "\n"; }

// Makes `name` in `directory` a lock holding `content` (this process's id,
// and the mark a stale lock it replaces held) and carrying an exclusive
// flock, in one step where the file system can: the
// lock is written as a file without a name and then linked in, so that no
// one ever sees it empty, and a kill before the link leaves nothing.
// Elsewhere it is created exclusively and then written. 0, or the errno
// (EEXIST: another lock is there).
int MakeLock(const PosixCalls& calls, int directory, const std::string& name,
             const std::string& content, Descriptor* lock) {
  const char* text = content.data();
  const int size = static_cast<int>(content.size());
  Descriptor fd(calls.openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644));
  if (fd.get() >= 0) {
    flock(fd.get(), LOCK_EX);  // a file no one else can reach yet
    if (calls.write(fd.get(), text, static_cast<std::size_t>(size)) != size) {
      return errno == 0 ? ENOSPC : errno;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    if (calls.linkat(AT_FDCWD, self.c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      *lock = std::move(fd);
      return 0;
    }
    if (errno != ENOENT) return errno;  // no /proc: made the other way
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return errno;
  }
  int made;
  do {
    made = calls.openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0644);
  } while (made < 0 && errno == EINTR);
  if (made < 0) return errno;
  *lock = Descriptor(made);
  // Another run judging this lock holds its flock only for a moment.
  while (flock(lock->get(), LOCK_EX) != 0 && errno == EINTR) {
  }
  if (calls.write(lock->get(), text, static_cast<std::size_t>(size)) != size) {
    const int error = errno == 0 ? ENOSPC : errno;
    unlinkat(directory, name.c_str(), 0);
    *lock = Descriptor();
    return error;
  }
  return 0;
}

// Someone's lock that cannot be judged stale: a link, a directory, a file
// this user may not read.
int NotJudged(FileReports& reports, const std::string& shown) {
  return reports.Fail(err::kWriteProtected,
                      Sentence(reports.Translate("%1$s is not a regular file or cannot be read, so it was taken for another program's lock."), {shown}));
}

}  // namespace

int DotLock::Create(const PosixCalls& calls, int directory, const std::string& leaf,
                    std::shared_ptr<FileReports> reports, const std::string& directory_path) {
  Remove();
  calls_ = calls;
  reports_ = reports ? std::move(reports) : std::make_shared<FileReports>(nullptr);
  killed_run_.reset();
  const std::string name = leaf + ".lock";
  // The lock as the texts name it, worded only for a refusal.
  const auto shown = [&] { return reports_->Name(PathIn(directory_path, name)); };
  long longest = fpathconf(directory, _PC_NAME_MAX);
  if (longest <= 0) longest = NAME_MAX;
  if (name.size() > static_cast<std::size_t>(longest)) return err::kMalformedName;
  const std::string pid_line = ProcessIdLine();
  int removed_stale = 0;
  for (int attempt = 0; attempt < kLookAttempts; ++attempt) {
    int made;
    {
      InterruptsHeld held;  // until the lock made is noted for undoing
      Descriptor fd;
      // Until this run has cleared what a killed run left, its own lock
      // carries that run's mark: killed in between, it passes it on.
      std::string content = pid_line;
      if (killed_run_ && killed_run_->mark) content += MarkLine(*killed_run_->mark);
      made = MakeLock(calls, directory, name, content, &fd);
      if (made == 0) {
        struct stat info;
        if (fstat(fd.get(), &info) == 0) {
          NoteForUndo(Undo::kDotLock, directory, name.c_str(), info.st_dev, info.st_ino);
        }
        directory_ = directory;
        name_ = name;
        fd_ = std::move(fd);
        first_line_size_ = pid_line.size();
        return 0;
      }
    }
    if (made != EEXIST) {
      const int code = made == ENOSPC || made == EIO ? DosErrorForWriteErrno(made)
                                                     : DosErrorForErrno(made);
      return CreateFailure(*reports_, code, made, directory_path, name);
    }
    // Someone's lock: a live one stops the run. Opened for writing where
    // it may be, so that a stale one can be taken over.
    Descriptor found(openat(directory, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    const bool writable = found.get() >= 0;
    if (!writable && errno != ENOENT) {
      found = Descriptor(openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    }
    if (found.get() < 0) {
      if (errno == ENOENT) continue;  // released meanwhile
      return NotJudged(*reports_, shown());  // a link or something unreadable: not ours to judge
    }
    if (flock(found.get(), LOCK_EX | LOCK_NB) != 0) {  // a run holds it
      return reports_->Fail(err::kWriteProtected, RunningRunHolder(*reports_, shown(), found.get()));
    }
    struct stat info;
    if (fstat(found.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
      return NotJudged(*reports_, shown());
    }
    char buffer[512];  // the process id and a run's mark
    const ssize_t got = read(found.get(), buffer, sizeof buffer);
    const std::string content(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
    const time_t now = time(nullptr);
    if (!DotLockIsStale(content, info.st_mtim.tv_sec, now)) {
      return reports_->Fail(err::kWriteProtected,
                            DotLockHolder(*reports_, shown(), ProcessIdIn(content), now - info.st_mtim.tv_sec));
    }
    if (removed_stale > 0) return err::kWriteProtected;  // tried once more already
    struct stat named;
    if (fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != info.st_dev || named.st_ino != info.st_ino) {
      continue;  // replaced meanwhile: judged afresh
    }
    // Judged under its flock: what it tells of its run is trusted.
    killed_run_ = KilledRun{ProcessIdIn(content), info.st_mtim.tv_sec, MarkIn(content)};
    if (writable && TakeOver(&found, info, directory, name, pid_line)) return 0;
    if (calls.unlinkat(directory, name.c_str(), 0) != 0 && errno != ENOENT) {
      return DosErrorForErrno(errno);
    }
    ++removed_stale;
  }
  return reports_->Fail(err::kWriteProtected,
                        Sentence(reports_->Translate("The lock file %1$s kept appearing and going, so the lock could not be taken."), {shown()}));
}

// A stale lock of this user's, one name only, becomes this run's lock in
// place, still under the flock it was judged under: its name is never
// free, so a run killed the next instant leaves a lock that passes the
// killed run's mark on, and no other run slips in between. One write puts
// this run's process id first and keeps the mark; an old tail past it is
// a third line, which no one reads, and goes with the truncation.
bool DotLock::TakeOver(Descriptor* found, const struct stat& info, int directory,
                       const std::string& name, const std::string& pid_line) {
  if (info.st_nlink != 1 || info.st_uid != geteuid()) return false;
  std::string content = pid_line;
  if (killed_run_->mark) content += MarkLine(*killed_run_->mark);
  InterruptsHeld held;  // until the lock taken is noted for undoing
  if (calls_.pwrite(found->get(), content.data(), content.size(), 0) !=
      static_cast<ssize_t>(content.size())) {
    return false;  // removed and made anew instead
  }
  if (ftruncate(found->get(), static_cast<off_t>(content.size())) != 0) {
    // The old tail stays a line past the mark.
  }
  NoteForUndo(Undo::kDotLock, directory, name.c_str(), info.st_dev, info.st_ino);
  directory_ = directory;
  name_ = name;
  fd_ = std::move(*found);
  first_line_size_ = pid_line.size();
  return true;
}

int DotLock::WriteMark(const std::string& line) {
  if (fd_.get() < 0) return EBADF;
  const off_t at = static_cast<off_t>(first_line_size_);
  const ssize_t written = calls_.pwrite(fd_.get(), line.data(), line.size(), at);
  if (written != static_cast<ssize_t>(line.size())) return written < 0 ? errno : ENOSPC;
  // A longer mark written before would leave its end as a third line,
  // which no one reads; it goes all the same.
  if (ftruncate(fd_.get(), at + static_cast<off_t>(line.size())) != 0) return errno;
  return 0;
}

// The lock is removed unless its name is seen to hold another file: no
// other run removes it while this one holds its flock, so a look that
// fails does not keep it.
void DotLock::Remove() {
  if (fd_.get() < 0) return;
  InterruptsHeld held;
  struct stat mine, named;
  const bool looked = fstat(fd_.get(), &mine) == 0;
  const int found = fstatat(directory_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW);
  const bool gone = found != 0 && errno == ENOENT;
  const bool other = found == 0 && looked && (mine.st_dev != named.st_dev || mine.st_ino != named.st_ino);
  if (!gone && !other && calls_.unlinkat(directory_, name_.c_str(), 0) != 0 && errno != ENOENT &&
      reports_) {
    reports_->Note(Sentence(reports_->Translate("The lock file %1$s of this run could not be removed: remove it by hand."), {reports_->Name(name_)}));
  }
  ForgetUndo(Undo::kDotLock);
  fd_ = Descriptor();
}

}  // namespace korva
