#include "platform/posix_lock_holders.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>
#include <vector>

#include "platform/posix_descriptor.h"
#include "text/sentence.h"

namespace korva {
namespace {

// Ages from this many seconds on are told in minutes.
constexpr time_t kMinute = 60;

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    std::size_t end = line.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

template <typename Number>
bool ParseWhole(std::string_view text, Number* value, int base = 10) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value, base);
  return error == std::errc() && end == text.data() + text.size();
}

// "fe:00:10952932": major and minor in hexadecimal, the inode in decimal.
bool NamesFile(std::string_view place, dev_t device, ino_t inode) {
  const std::size_t first = place.find(':');
  const std::size_t second = place.find(':', first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return false;
  unsigned major_number = 0, minor_number = 0;
  unsigned long long inode_number = 0;
  return ParseWhole(place.substr(0, first), &major_number, 16) &&
         ParseWhole(place.substr(first + 1, second - first - 1), &minor_number, 16) &&
         ParseWhole(place.substr(second + 1), &inode_number) &&
         major_number == major(device) && minor_number == minor(device) &&
         inode_number == static_cast<unsigned long long>(inode);
}


// The live process that /proc/locks gives for a write lock of `kind` on
// the file open at `fd`; 0 when it tells none. The process that took a
// lock may have ended and left it to a child that inherited the file.
pid_t ProbableHolder(int fd, std::string_view kind) {
  struct stat file;
  if (fstat(fd, &file) != 0) return 0;
  const pid_t pid =
      WriteLockHolderIn(ReadProcFile("/proc/locks"), kind, file.st_dev, file.st_ino);
  return pid > 0 && ProcessExists(pid) ? pid : 0;
}

std::string Number(long long value) { return std::to_string(value); }

}  // namespace

std::string ReadProcFile(const char* path) {
  std::string bytes;
  Descriptor fd(open(path, O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return bytes;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd.get(), buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

bool ProcessExists(pid_t pid) {
  if (kill(pid, 0) != 0 && errno != EPERM) return false;
  // A zombie holds nothing any more and only waits for its parent: its
  // state, after the command name in parentheses, is Z (or X, dying).
  const std::string text = ReadProcFile(("/proc/" + std::to_string(pid) + "/stat").c_str());
  const std::size_t name_end = text.rfind(')');
  // No /proc to tell: it exists.
  if (name_end == std::string::npos || name_end + 2 >= text.size()) return true;
  const char state = text[name_end + 2];
  return state != 'Z' && state != 'X';
}

std::string DotLockHolder(const FileReports& reports, const std::string& lock_name, pid_t pid, time_t age) {
  if (age < 0) age = 0;  // a clock set back since the lock was made
  const bool minutes = age >= kMinute;
  const std::string when = Number(minutes ? age / kMinute : age);
  if (pid == 0) {
    return Sentence(minutes ? reports.Translate("%1$s is a lock file whose process number cannot be read, there for %2$s minutes.")
                            : reports.Translate("%1$s is a lock file whose process number cannot be read, there for %2$s seconds."),
                    {lock_name, when});
  }
  return Sentence(minutes ? reports.Translate("%1$s is the lock file of process %2$s, there for %3$s minutes.") : reports.Translate("%1$s is the lock file of process %2$s, there for %3$s seconds."),
                  {lock_name, Number(pid), when});
}

std::string RunningRunHolder(const FileReports& reports, const std::string& lock_name, int fd) {
  const pid_t pid = ProbableHolder(fd, "FLOCK");
  if (pid == 0) return Sentence(reports.Translate("%1$s is the lock file of a running korva98."), {lock_name});
  return Sentence(reports.Translate("%1$s is the lock file of a running korva98 (process %2$s)."), {lock_name, Number(pid)});
}

std::string RecordLockHolder(const FileReports& reports, int fd) {
  struct flock probe {};
  probe.l_type = F_RDLCK;  // what was asked for, so that only a writer's lock is found
  probe.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type == F_UNLCK) {
    return std::string(reports.Translate("Another process held a lock on this file."));  // let go since
  }
  if (probe.l_pid > 0) return Sentence(reports.Translate("Process %1$s holds an fcntl lock on this file."), {Number(probe.l_pid)});
  // 0: a process of another pid namespace, which has no number here.
  if (probe.l_pid == 0) return std::string(reports.Translate("An fcntl lock is held on this file."));
  const pid_t probable = ProbableHolder(fd, "OFDLCK");
  if (probable == 0) return std::string(reports.Translate("An open file description (OFD) lock is held on this file."));
  return Sentence(reports.Translate("An open file description (OFD) lock is held on this file, probably by process %1$s."), {Number(probable)});
}

std::string FlockHolder(const FileReports& reports, int fd) {
  const pid_t probable = ProbableHolder(fd, "FLOCK");
  if (probable == 0) return std::string(reports.Translate("A flock lock is held on this file."));
  return Sentence(reports.Translate("A flock lock is held on this file, probably by process %1$s."), {Number(probable)});
}

pid_t WriteLockHolderIn(std::string_view locks, std::string_view kind, dev_t device,
                        ino_t inode) {
  while (!locks.empty()) {
    std::size_t end = locks.find('\n');
    if (end == std::string_view::npos) end = locks.size();
    const std::vector<std::string_view> words = Words(locks.substr(0, end));
    locks.remove_prefix(end == locks.size() ? end : end + 1);
    // "1: FLOCK ADVISORY WRITE 1234 fe:00:10952932 0 EOF"
    if (words.size() < 6 || words[1] != kind || words[3] != "WRITE") continue;
    if (!NamesFile(words[5], device, inode)) continue;
    long pid = 0;
    return ParseWhole(words[4], &pid) && pid > 0 ? static_cast<pid_t>(pid) : 0;
  }
  return 0;
}

}  // namespace korva
