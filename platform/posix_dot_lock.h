// The dot-lock of mail programs: NAME.lock beside NAME, created
// exclusively and holding the locker's process id, while NAME is changed.
//
// This run's own dot-lock also carries an exclusive flock for as long as
// it exists. A run that finds a dot-lock judges it stale only while it
// holds that flock itself, so two runs that meet one stale lock cannot
// both remove it, and neither can remove the fresh one the other made.
#ifndef KORVA_PLATFORM_POSIX_DOT_LOCK_H_
#define KORVA_PLATFORM_POSIX_DOT_LOCK_H_

#include <sys/types.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "platform/posix_calls.h"
#include "platform/posix_descriptor.h"
#include "platform/posix_reports.h"
#include "platform/posix_run_mark.h"

namespace korva {

// A dot-lock older than this whose process cannot be read is stale.
inline constexpr time_t kUnreadableDotLockAge = 5 * 60;

// Whether a dot-lock holding `content`, last changed at `made`, is stale
// at `now`: its process is gone (a zombie counts as gone), or started
// after the lock was made; or no process can be read from its first line
// and it is older than five minutes.
bool DotLockIsStale(const std::string& content, time_t made, time_t now);

// What a stale dot-lock removed on the way told of the run that made it:
// its process, when it last wrote the lock, and the mark of its work file
// where it wrote one.
struct KilledRun {
  pid_t pid = 0;
  time_t when = 0;
  std::optional<RunMark> mark;
};

class DotLock {
 public:
  DotLock() = default;
  ~DotLock() { Remove(); }
  DotLock(const DotLock&) = delete;
  DotLock& operator=(const DotLock&) = delete;

  // Creates `leaf`.lock in `directory` (which must outlive this lock). A
  // live lock gives 70, a name too long for ".lock" 64; a stale one of
  // this user's is taken over in place, any other stale one removed and
  // the creation tried once more. Causes and notes go to
  // `reports`; they name the lock and its directory by the directory's
  // host path `directory_path`.
  [[nodiscard]] int Create(const PosixCalls& calls, int directory, const std::string& leaf,
                           std::shared_ptr<FileReports> reports = nullptr,
                           const std::string& directory_path = ".");
  // Writes `line` into the lock after its first line, in one write, in
  // place of any line there. 0 or the errno. A lock made in place of a
  // stale one starts with the mark that one held.
  [[nodiscard]] int WriteMark(const std::string& line);
  // Removes the lock while its name still names it. A lock that cannot be
  // removed is noted.
  void Remove();
  // The run whose stale lock Create took over or removed, if any.
  const std::optional<KilledRun>& killed_run() const { return killed_run_; }

 private:
  bool TakeOver(Descriptor* found, const struct stat& info, int directory, const std::string& name,
                const std::string& pid_line);

  PosixCalls calls_;
  std::optional<KilledRun> killed_run_;
  std::size_t first_line_size_ = 0;
  std::shared_ptr<FileReports> reports_;
  int directory_ = -1;
  std::string name_;
  Descriptor fd_;
};

}  // namespace korva

#endif  // KORVA_PLATFORM_POSIX_DOT_LOCK_H_
