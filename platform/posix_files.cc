#include "platform/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include "ground/dos_errors.h"
#include "platform/posix_errors.h"
#include "platform/posix_interrupt.h"
#include "platform/posix_lock_holders.h"
#include "platform/posix_refusals.h"
#include "platform/posix_run_mark.h"
#include "platform/posix_write_all.h"
#include "platform/posix_xattrs.h"
#include "text/sentence.h"

namespace korva {
namespace {

// A name that keeps changing under the lock (each holder renaming it away
// before the next gets it) is left after this many tries.
constexpr int kLockAttempts = 8;
// Links followed from one name before it counts as a loop, as the kernel's.
constexpr int kMaxLinks = 40;

bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether `leaf` in `directory` is, without following a link, `file`.
bool StillNames(int directory, const std::string& leaf, const struct stat& file) {
  struct stat named;
  return fstatat(directory, leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         SameInode(named, file);
}

// The directory part of a host path, as a name for it.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The DOS error for a failed call on `place`. Its directory is open, so
// a missing entry is a missing file (53).
int ErrorInPlace(int error, const Place&) {
  return error == ENOENT ? err::kFileNotFound : DosErrorForErrno(error);
}

// Makes what was written to `fd` (a file or a directory) durable. A file
// system that cannot synchronise a directory leaves it to itself.
int SyncDescriptor(const PosixCalls& calls, int fd) {
  if (calls.fsync(fd) == 0 || errno == EINVAL || errno == EROFS) return 0;
  return DosErrorForWriteErrno(errno);
}

int LockError(int error) {
  return error == EWOULDBLOCK || error == ENOLCK ? err::kWriteProtected : DosErrorForErrno(error);
}

class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(Descriptor fd, std::shared_ptr<ReplaceHold> hold, FileIdentity identity)
      : own_(std::move(fd)), hold_(std::move(hold)), identity_(std::move(identity)) {}

  int Read(char* buffer, std::size_t capacity, std::size_t* count) override {
    *count = 0;
    const int fd = hold_ ? hold_->file.get() : own_.get();
    ssize_t got;
    do {
      got = read(fd, buffer, capacity);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return DosErrorForErrno(errno);
    *count = static_cast<std::size_t>(got);
    return 0;
  }
  std::int64_t Size() const override { return identity_.size; }
  const FileIdentity& identity() const override { return identity_; }
  std::shared_ptr<HeldFile> Held() const override { return hold_; }

 private:
  Descriptor own_;  // an input that is not held for a replace
  std::shared_ptr<ReplaceHold> hold_;
  FileIdentity identity_;
};

// The name of the message file's owner, or its number when it has none.
std::string OwnerName(uid_t owner) {
  passwd entry;
  passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(owner, &entry, buffer, sizeof buffer, &found) == 0 && found) {
    return found->pw_name;
  }
  return std::to_string(owner);
}

// A moment as the texts show it: local time to the second.
std::string LocalTime(time_t when) {
  tm local;
  char text[32];
  if (!localtime_r(&when, &local) || strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) {
    return std::to_string(when);
  }
  return text;
}

// A file time to the nanosecond: two changes may fall in one second.
std::string FileTime(const timespec& time) {
  char nanoseconds[16];
  std::snprintf(nanoseconds, sizeof nanoseconds, ".%09ld", static_cast<long>(time.tv_nsec));
  return LocalTime(time.tv_sec) + nanoseconds;
}

// Gives the new work file `fd` the owner and group of `target`, before
// anything is written to it. A run that may not give it the owner stops
// with 75: the owner would be left a file that is no longer theirs. The
// owner's own run in a group it no longer belongs to keeps the file but
// not the group (*group_carried false).
int GiveOwner(const PosixCalls& calls, int fd, const struct stat& target,
              const std::string& target_path, FileReports& reports, bool* group_carried) {
  *group_carried = true;
  struct stat mine;
  if (fstat(fd, &mine) != 0) return DosErrorForErrno(errno);
  if (mine.st_uid != target.st_uid) {
    if (calls.fchown(fd, target.st_uid, target.st_gid) == 0) return 0;
    if (errno != EPERM) return DosErrorForErrno(errno);
    return reports.Fail(err::kPathAccess,
                        Sentence(reports.Translate("%1$s belongs to %2$s: let its owner run this, or sign a copy."),
                                 {reports.Name(target_path), OwnerName(target.st_uid)}));
  }
  if (mine.st_gid != target.st_gid &&
      calls.fchown(fd, static_cast<uid_t>(-1), target.st_gid) != 0) {
    if (errno != EPERM) return DosErrorForErrno(errno);
    *group_carried = false;
  }
  return 0;
}

// The work file. `fd_` is written and closed by Close; `held_`, a
// duplicate of it, keeps the flock (which belongs to the open file, not to
// one descriptor) and serves the changes of mode and attributes until the
// replace.
//
// Whatever ends the run, this file goes while its name still names it,
// unless both names hold what only a person can sort out: the message
// file is then as it was, or holds this run's result, or holds a save
// another program made, and the work file's name, where it is kept, holds
// what exists nowhere else.
class WorkFile final : public OutputFile {
 public:
  WorkFile(const PosixCalls& calls, Descriptor fd, Descriptor held, Place place,
           std::shared_ptr<ReplaceHold> hold, std::shared_ptr<FileReports> reports,
           FileIdentity identity, bool group_carried)
      : calls_(calls),
        reports_(std::move(reports)),
        fd_(std::move(fd)),
        held_(std::move(held)),
        place_(std::move(place)),
        hold_(std::move(hold)),
        identity_(std::move(identity)),
        group_carried_(group_carried) {}

  ~WorkFile() override {
    // Unchecked: only a failed run gets here with the file still open.
    if (fd_.get() >= 0) calls_.close(fd_.Release());
    if (!keep_) RemoveIfStillNamed();
    ForgetUndo(Undo::kWorkFile);
  }

  int Write(const char* data, std::size_t size) override {
    if (fd_.get() < 0) return err::kBadFileName;  // already closed
    if (int code = RemovedOnDiskFull(WriteAll(calls_, fd_.get(), data, size))) return code;
    written_ += static_cast<off_t>(size);
    // The disk starts on what was written while more is written, so that
    // the fsync at the end has little left to wait for. A failure only
    // leaves that to the fsync, which reports what matters.
    if (written_ - writeback_from_ >= kWritebackSpan) {
      calls_.start_writeback(fd_.get(), writeback_from_, written_ - writeback_from_);
      writeback_from_ = written_;
    }
    return 0;
  }

  int Close() override {
    if (fd_.get() < 0) return 0;
    int error = SyncDescriptor(calls_, fd_.get());
    // The descriptor is gone after close(2) whatever it returns, so it is
    // never retried; a late write failure (NFS) still shows here.
    if (calls_.close(fd_.Release()) != 0 && error == 0 && errno != EINTR) {
      error = DosErrorForWriteErrno(errno);
    }
    return RemovedOnDiskFull(error);
  }

  int Replace(const HeldFile& target) override;
  bool Replaced() const override { return replaced_; }
  FailureCause TakeFailureCause() override { return reports_->Take(); }

  const FileIdentity& identity() const override { return identity_; }

 private:
  int directory() const { return place_.directory->fd.get(); }
  int target_directory() const { return hold_->target.directory->fd.get(); }
  const char* target_leaf() const { return hold_->target.leaf.c_str(); }
  std::string WorkName() const { return reports_->Name(place_.path); }
  std::string MessageName() const { return reports_->Name(hold_->target.path); }

  static constexpr off_t kWritebackSpan = off_t{8} << 20;
  off_t written_ = 0;         // bytes written so far
  off_t writeback_from_ = 0;  // the first byte whose writeback is not started

  void RemoveIfStillNamed() {
    if (removed_) return;
    removed_ = true;
    if (StillNamed()) calls_.unlinkat(directory(), place_.leaf.c_str(), 0);
  }

  // A partial work file would keep the disk full for everyone; it goes.
  int RemovedOnDiskFull(int error) {
    if (error == err::kDiskFull) RemoveIfStillNamed();
    return error;
  }

  bool StillNamed() const {
    struct stat mine;
    return fstat(held_.get(), &mine) == 0 && StillNames(directory(), place_.leaf, mine);
  }

  // Whether the held file's descriptor still shows what was read, and its
  // name still names it.
  bool TargetAsRead(const FileIdentity& expected) const {
    const struct stat& read = hold_->read;
    struct stat now;
    if (fstat(hold_->file.get(), &now) != 0 || now.st_size != read.st_size ||
        !SameTime(now.st_mtim, read.st_mtim) || !SameTime(now.st_ctim, read.st_ctim)) {
      return false;
    }
    FileIdentity seen = IdentityOf(expected.folded_name, &now);
    return seen.UnchangedSince(expected) && StillNames(target_directory(), hold_->target.leaf, read);
  }

  // Whether `displaced` is the file read: device, inode, size and
  // modification time (an exchange changes the change time).
  bool IsRead(const struct stat& displaced) const {
    const struct stat& read = hold_->read;
    return SameInode(displaced, read) && displaced.st_size == read.st_size &&
           SameTime(displaced.st_mtim, read.st_mtim);
  }

  int RefuseChanged();
  int TakeOver(const struct stat& target);
  int Swap();
  int PutBack(const struct stat* displaced);
  int MakeDurable();

  PosixCalls calls_;
  std::shared_ptr<FileReports> reports_;
  Descriptor fd_;
  Descriptor held_;
  Place place_;
  std::shared_ptr<ReplaceHold> hold_;
  FileIdentity identity_;
  bool group_carried_;
  bool removed_ = false;
  bool keep_ = false;  // the work file's name holds what must stay
  bool replaced_ = false;
  int displaced_kept_ = 0;  // the error of removing the displaced file
};

// 70, with what another program changed in the message file since it was
// read: its size, else its times, else the file under its name. Nothing
// has been replaced, so running again is safe.
int WorkFile::RefuseChanged() {
  const struct stat& read = hold_->read;
  const std::string name = MessageName();
  struct stat now;
  if (fstat(hold_->file.get(), &now) != 0) return err::kWriteProtected;
  if (!StillNames(target_directory(), hold_->target.leaf, read)) {
    return reports_->Fail(err::kWriteProtected, Sentence(reports_->Translate("Another program saved %1$s anew during the run; it is safe to run again."), {name}));
  }
  if (now.st_size != read.st_size) {
    return reports_->Fail(err::kWriteProtected,
                          Sentence(reports_->Translate("Another program changed %1$s during the run (from %2$s bytes to %3$s bytes); it is safe to run again."), {name, std::to_string(read.st_size),
                                                            std::to_string(now.st_size)}));
  }
  const bool modified = !SameTime(now.st_mtim, read.st_mtim);
  return reports_->Fail(
      err::kWriteProtected,
      Sentence(reports_->Translate("Another program changed %1$s during the run (its time of change went from %2$s to %3$s); it is safe to run again."), {name, FileTime(modified ? read.st_mtim : read.st_ctim),
                                        FileTime(modified ? now.st_mtim : now.st_ctim)}));
}

// The owner and group were given at the creation; the mode and the
// extended attributes follow here, from the file as it stands now. Where
// the group could not be carried, the set-group bit and the group's access
// go rather than pass to a group the file never had.
int WorkFile::TakeOver(const struct stat& target) {
  struct stat mine;
  if (fstat(held_.get(), &mine) != 0) return DosErrorForErrno(errno);
  if (mine.st_uid != target.st_uid) return RefuseChanged();  // given away meanwhile
  mode_t mode = target.st_mode & 07777;
  if (!group_carried_) mode &= static_cast<mode_t>(~S_ISGID);
  AccessAcl acl;
  if (int error = AccessAclToCarry(calls_, hold_->file.get(), group_carried_, &acl)) return error;
  // With an ACL the group bits are its mask, which stays; the owning
  // group's own entry is cleared in the ACL carried.
  if (!group_carried_ && acl.empty()) mode &= static_cast<mode_t>(~S_IRWXG);
  if (calls_.fchmod(held_.get(), mode) != 0) return DosErrorForErrno(errno);
  return CopyAttributes(calls_, hold_->file.get(), held_.get(), acl);
}

// Puts this file under the target's name. The exchange leaves the file it
// displaced under this file's name, where it is checked to be the one read
// before it goes; anything else is put back.
int WorkFile::Swap() {
  if (calls_.renameat2(directory(), place_.leaf.c_str(), target_directory(), target_leaf(),
                       RENAME_EXCHANGE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return RenameFailure(*reports_, errno);
    // No exchange on this file system: the plain rename, checked just before.
    if (calls_.renameat(directory(), place_.leaf.c_str(), target_directory(), target_leaf()) !=
        0) {
      return RenameFailure(*reports_, errno);
    }
    replaced_ = true;
    return 0;
  }
  struct stat displaced;
  const bool seen =
      fstatat(directory(), place_.leaf.c_str(), &displaced, AT_SYMLINK_NOFOLLOW) == 0;
  if (!seen || !IsRead(displaced)) return PutBack(seen ? &displaced : nullptr);
  replaced_ = true;
  if (calls_.unlinkat(directory(), place_.leaf.c_str(), 0) != 0) {
    // The old text, not another program's save.
    displaced_kept_ = reports_->Fail(
        DosErrorForErrno(errno),
        Sentence(reports_->Translate("%1$s holds the result of this run, and %2$s the text %1$s held before it."), {MessageName(), WorkName()}));
  }
  return 0;
}

// The exchange displaced a file that is not the one read (`displaced`,
// null when it could not be looked at): another program saved the message
// file during the run. It goes back under its name, and then both names
// are checked: the message file's must hold that save, and the work
// file's this run's work file, which then goes. Anything else stays for a
// person to compare, and the line says what stands where.
int WorkFile::PutBack(const struct stat* displaced) {
  if (calls_.renameat2(directory(), place_.leaf.c_str(), target_directory(), target_leaf(),
                       RENAME_EXCHANGE) != 0) {
    replaced_ = true;
    keep_ = true;
    return reports_->Fail(err::kWriteProtected,
                          Sentence(reports_->Translate("%1$s holds the result of this run, and %2$s what another program saved during the run: compare the two."), {MessageName(), WorkName()}));
  }
  struct stat named;
  const bool save_back = displaced &&
                         fstatat(target_directory(), target_leaf(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                         SameInode(named, *displaced);
  if (save_back && StillNamed()) return RefuseChanged();
  keep_ = true;
  return reports_->Fail(err::kWriteProtected,
                        Sentence(reports_->Translate("Both %1$s and %2$s hold what another program saved during the run: compare them without removing either."), {MessageName(), WorkName()}));
}

int WorkFile::MakeDurable() {
  const int target_dir = target_directory();
  if (int error = SyncDescriptor(calls_, target_dir)) return error;
  struct stat here, there;
  if (fstat(directory(), &here) == 0 && fstat(target_dir, &there) == 0 && !SameInode(here, there)) {
    return SyncDescriptor(calls_, directory());
  }
  return 0;
}

int WorkFile::Replace(const HeldFile& replaced) {
  if (fd_.get() >= 0 || removed_) return err::kBadFileName;  // still open, or gone
  // Not the file this one was made to replace, or replaced already.
  if (!hold_ || hold_.get() != &replaced) return err::kFileNotFound;
  const FileIdentity& expected = hold_->opened;
  // No signal lands between the steps: the names are never left half
  // exchanged, nor the displaced file unchecked.
  InterruptsHeld held;
  const Place& target = hold_->target;
  struct stat now;
  if (fstatat(target_directory(), target_leaf(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
    return ErrorInPlace(errno, target);
  }
  if (!S_ISREG(now.st_mode)) return err::kPathAccess;
  // The read-only attribute of DOS: without the owner's write bit the
  // file may not be deleted. The bit itself is tested, since root may
  // write anything.
  if ((now.st_mode & S_IWUSR) == 0) return ReadOnlyFileFailure(*reports_);
  if (!TargetAsRead(expected)) return RefuseChanged();
  if (int error = TakeOver(now)) return error;
  // The last looks before the swap, as close to it as can be: the file
  // read is unchanged, and this file's name still names this file, not
  // one put there meanwhile.
  if (!TargetAsRead(expected)) return RefuseChanged();
  if (!StillNamed()) {
    return reports_->Fail(err::kWriteProtected,
                          Sentence(reports_->Translate("Another program moved or replaced the work file %1$s during the run, so nothing was replaced."), {WorkName()}));
  }
  if (int error = Swap()) return error;
  if (int error = MakeDurable()) return error;
  if (displaced_kept_) return displaced_kept_;
  NoteInterruptLine(hold_->line_after_replace);
  hold_.reset();  // the locks and the dot-lock go
  return 0;
}

// Writes the mark of the unnamed work file `fd` into the run's dot-lock,
// before the file gets its name: a kill from then on leaves a work file
// the next run recognises. A mark that cannot be written leaves the file
// unmarked, someone's as any other.
void MarkWorkFile(ReplaceHold& hold, int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) return;
  if (std::optional<RunMark> mark = MarkFor(fd, info, hold.read)) {
    (void)hold.dot_lock.WriteMark(MarkLine(*mark));
  }
}

// Creates `leaf` in `directory` as a new file of the running user's only,
// already under this run's exclusive flock where the file system allows:
// it is made without a name, locked, marked in `hold`'s dot-lock and then
// linked in, so that another run never finds it unlocked and takes it for
// one a killed run left. Elsewhere it is created exclusively, unmarked,
// and locked by the caller at once. 0, or the errno (EEXIST: the name is
// taken).
int MakeLockedWorkName(const PosixCalls& calls, int directory, const std::string& leaf,
                       ReplaceHold* hold, Descriptor* fd) {
  int opened;
  do {
    opened = calls.openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  } while (opened < 0 && errno == EINTR);
  if (opened >= 0) {
    Descriptor unnamed(opened);
    // No one else can reach it yet, so this waits for no one; a file
    // system without locks (ENOLCK) would leave it unlocked.
    if (calls.flock(unnamed.get(), LOCK_EX) != 0) return errno;
    if (hold) MarkWorkFile(*hold, unnamed.get());
    const std::string self = "/proc/self/fd/" + std::to_string(unnamed.get());
    if (calls.linkat(AT_FDCWD, self.c_str(), directory, leaf.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      *fd = std::move(unnamed);
      return 0;
    }
    if (errno != ENOENT) return errno;  // EEXIST among them; ENOENT: no /proc
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return errno;
  }
  do {
    opened = calls.openat(directory, leaf.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (opened < 0 && errno == EINTR);
  if (opened < 0) return errno;
  *fd = Descriptor(opened);
  return 0;
}

// The work file's name, made new: an existing one is someone's and stays
// as it is, whatever it is.
int MakeWorkName(const PosixCalls& calls, const Place& place, ReplaceHold* hold,
                 FileReports& reports, Descriptor* fd) {
  const int directory = place.directory->fd.get();
  // Without a file it replaces, the caller words the refusal.
  const auto someones = [&] {
    if (!hold) return err::kFileExists;
    return reports.Fail(err::kFileExists,
                        Sentence(reports.Translate("%1$s was not made by this run, so it was left as it is: compare it with %2$s to see whether it is needed."),
                                 {reports.Name(place.path), reports.Name(hold->target.path)}));
  };
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    struct stat existing;
    if (fstatat(directory, place.leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
      if (!S_ISREG(existing.st_mode)) return err::kPathAccess;
      Descriptor look(openat(directory, place.leaf.c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
      if (look.get() < 0) {
        if (errno == ENOENT) continue;  // gone meanwhile
        if (errno == ELOOP || errno == ENXIO) return err::kPathAccess;
        return someones();  // there, but not ours to read
      }
      if (fstat(look.get(), &existing) != 0 || !S_ISREG(existing.st_mode)) return err::kPathAccess;
      // Another run writes it under its exclusive flock.
      if (flock(look.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        return reports.Fail(err::kWriteProtected,
                            Sentence(reports.Translate("The work file %1$s is in use by another run of korva98."), {reports.Name(place.path)}));
      }
      return someones();
    } else if (errno != ENOENT) {
      return ErrorInPlace(errno, place);
    }
    const int made = MakeLockedWorkName(calls, directory, place.leaf, hold, fd);
    if (made == 0) return 0;
    if (made == ENOLCK) return LockError(made);
    if (made != EEXIST) {
      return CreateFailure(reports, ErrorInPlace(made, place), made, place.directory->path,
                           place.leaf);
    }
    // Made meanwhile, a link planted among others: looked at afresh.
  }
  return err::kWriteProtected;
}

// What a killed run left at the work file's name, recognised by the mark
// in its stale dot-lock: its work file goes, and so does the message file
// it displaced once its replace was done (the message file's name then
// holds its marked work file). A file displaced that is not the one that
// run read is a save another program made during it: 58, and both stay.
// Anything else at the name is not recognised here (MakeWorkName judges
// it). Only a file the name still holds when it is removed goes.
int ClearKilledRun(const PosixCalls& calls, const Place& place, const ReplaceHold& hold,
                   FileReports& reports) {
  const std::optional<KilledRun>& killed = hold.dot_lock.killed_run();
  if (!killed || !killed->mark) return 0;
  const RunMark& mark = *killed->mark;
  const int directory = place.directory->fd.get();
  Descriptor left(openat(directory, place.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info;
  if (left.get() < 0 || fstat(left.get(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  const std::string work_name = reports.Name(place.path);
  const std::string message_name = reports.Name(hold.target.path);
  const std::string lock_name = reports.Name(hold.target.path + ".lock");
  const std::string when = LocalTime(killed->when);
  const std::string pid = std::to_string(killed->pid);
  const bool work_file = IsMarkedWorkFile(mark, left.get());
  if (!work_file) {
    Descriptor named(openat(hold.target.directory->fd.get(), hold.target.leaf.c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (named.get() < 0 || !IsMarkedWorkFile(mark, named.get())) return 0;
    if (!IsMarkedMessageFile(mark, info)) {
      return reports.Fail(err::kFileExists, Sentence(reports.Translate("%1$s holds the result of a run (process %4$s) killed at %3$s, and %2$s what another program saved during that run: compare the two."),
                                                     {message_name, work_name, when, pid}));
    }
  }
  if (!StillNames(directory, place.leaf, info)) return 0;
  if (calls.unlinkat(directory, place.leaf.c_str(), 0) != 0) {
    return errno == ENOENT ? 0 : ErrorInPlace(errno, place);
  }
  reports.Note(Sentence(work_file ? reports.Translate("Removed the work file %1$s and the lock file %2$s left by a run (process %4$s) killed at %3$s.") : reports.Translate("A run (process %4$s) killed at %3$s had done its replace, so the old text it left, %1$s, and the lock file %2$s were removed."),
                        {work_name, lock_name, when, pid}));
  return 0;
}

}  // namespace

FileIdentity IdentityOf(std::string folded_name, const struct stat* info) {
  FileIdentity identity;
  identity.folded_name = std::move(folded_name);
  if (info) {
    identity.exists = true;
    identity.device = static_cast<std::uint64_t>(info->st_dev);
    identity.inode = static_cast<std::uint64_t>(info->st_ino);
    identity.size = static_cast<std::int64_t>(info->st_size);
    identity.modified = static_cast<std::int64_t>(info->st_mtim.tv_sec) * 1'000'000'000 +
                        info->st_mtim.tv_nsec;
  }
  return identity;
}

int OpenDirectory(const std::string& path, SharedDirectory* directory) {
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return errno == ENOENT || errno == ENOTDIR ? err::kPathNotFound : DosErrorForErrno(errno);
  }
  *directory = std::make_shared<DirectoryHandle>();
  (*directory)->fd = Descriptor(fd);
  (*directory)->path = path;
  return 0;
}

int FindEntry(int directory, const std::string& leaf, const Charset& charset, std::string* entry,
              bool* found) {
  *entry = leaf;
  if (found) *found = false;
  if (leaf == "." || leaf == "..") return 0;
  // A description of its own, so that reading it moves no shared offset.
  const int listing = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory that cannot be read is left for the system call to report.
  if (listing < 0) return 0;
  DIR* dir = fdopendir(listing);
  if (!dir) {
    close(listing);
    return 0;
  }
  const std::string wanted = charset.FoldCase(leaf);
  int matches = 0;
  while (const dirent* found = readdir(dir)) {
    if (charset.FoldCase(found->d_name) != wanted) continue;
    if (++matches > 1) break;
    *entry = found->d_name;
  }
  closedir(dir);
  if (found) *found = matches == 1;
  return matches > 1 ? err::kMalformedName : 0;  // which one is meant?
}

int WalkLinks(const Place& place, bool check_owners, Place* end, bool* followed) {
  Place current = place;
  *followed = false;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    const int directory = current.directory->fd.get();
    struct stat link;
    if (fstatat(directory, current.leaf.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(link.st_mode)) {
      *end = std::move(current);
      return 0;
    }
    std::string target(static_cast<std::size_t>(link.st_size) + 256, '\0');
    const ssize_t length = readlinkat(directory, current.leaf.c_str(), target.data(), target.size());
    if (length < 0) return DosErrorForErrno(errno);
    target.resize(static_cast<std::size_t>(length));
    if (target.empty()) return err::kFileNotFound;
    Place next;
    next.path = target[0] == '/' ? target : PathIn(DirectoryOf(current.path), target);
    const std::size_t slash = target.rfind('/');
    if (slash == std::string::npos) {
      next.directory = current.directory;
      next.leaf = target;
    } else {
      next.leaf = target.substr(slash + 1);
      if (next.leaf.empty() || next.leaf == "." || next.leaf == "..") return err::kPathAccess;
      const std::string part = slash == 0 ? "/" : target.substr(0, slash);
      int fd;
      do {
        fd = target[0] == '/' ? open(part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                              : openat(directory, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      } while (fd < 0 && errno == EINTR);
      if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? err::kPathNotFound : DosErrorForErrno(errno);
      }
      next.directory = std::make_shared<DirectoryHandle>();
      next.directory->fd = Descriptor(fd);
      next.directory->path = DirectoryOf(next.path);
    }
    // A link of another user may lead only to that user's own files: root
    // following a user's link to a root-only file would rewrite it.
    if (check_owners && link.st_uid != geteuid()) {
      struct stat pointed;
      if (fstatat(next.directory->fd.get(), next.leaf.c_str(), &pointed, AT_SYMLINK_NOFOLLOW) != 0) {
        return ErrorInPlace(errno, next);
      }
      if (pointed.st_uid != link.st_uid) return err::kPathAccess;
    }
    current = std::move(next);
    *followed = true;
  }
  return err::kMalformedName;  // a loop of links, as ELOOP
}

namespace {

// Opens `place` for reading without following a link and without
// blocking; 75 for whatever is not an ordinary file.
int OpenOrdinary(const Place& place, Descriptor* fd, struct stat* info) {
  int opened;
  do {
    opened = openat(place.directory->fd.get(), place.leaf.c_str(),
                    O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  } while (opened < 0 && errno == EINTR);
  // ELOOP: a link (planted since the look); ENXIO: a socket.
  if (opened < 0) {
    return errno == ELOOP || errno == ENXIO ? err::kPathAccess : ErrorInPlace(errno, place);
  }
  *fd = Descriptor(opened);
  if (fstat(fd->get(), info) != 0) return DosErrorForErrno(errno);
  // A FIFO, socket, device (/dev/zero never ends) or directory.
  if (!S_ISREG(info->st_mode)) return err::kPathAccess;
  const int flags = fcntl(fd->get(), F_GETFL);
  if (flags < 0 || fcntl(fd->get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return DosErrorForErrno(errno);
  }
  return 0;
}

// A shared flock and a shared open-file-description lock, both at once or
// 70 naming the writer's lock: the first keeps out flock writers, the
// second fcntl and lockf ones. Without lock support the file is read as
// it is.
int LockShared(const PosixCalls& calls, FileReports& reports, int fd) {
  if (calls.flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    return reports.Fail(err::kWriteProtected, FlockHolder(reports, fd));
  }
  struct flock range {};
  range.l_type = F_RDLCK;
  range.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &range) != 0 && (errno == EAGAIN || errno == EACCES)) {
    return reports.Fail(err::kWriteProtected, RecordLockHolder(reports, fd));
  }
  return 0;
}

int OpenHeld(const PosixCalls& calls, const Place& place,
             const std::shared_ptr<FileReports>& reports, std::shared_ptr<ReplaceHold>* held) {
  auto hold = std::make_shared<ReplaceHold>();
  if (int error = WalkLinks(place, true, &hold->target, &hold->followed)) return error;
  const Place& target = hold->target;
  const int directory = target.directory->fd.get();
  struct stat info;
  if (fstatat(directory, target.leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return ErrorInPlace(errno, target);
  }
  if (!S_ISREG(info.st_mode)) return err::kPathAccess;
  if (int error = hold->dot_lock.Create(calls, directory, target.leaf, reports,
                                        target.directory->path)) {
    return error;
  }
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    Descriptor fd;
    if (int error = OpenOrdinary(target, &fd, &info)) return error;
    if (int error = LockShared(calls, *reports, fd.get())) return error;
    // A writer that saved by rename between the open and the lock left
    // this descriptor on the old file: the name is opened afresh.
    if (fstat(fd.get(), &info) != 0) return DosErrorForErrno(errno);
    if (!StillNames(directory, target.leaf, info)) continue;
    // Found now, a file no one may replace stops the run before anything
    // is written; the mode is looked at when replacing, as it may change.
    if (int error = UnchangeableFileFailure(*reports, fd.get())) return error;
    hold->file = std::move(fd);
    hold->read = info;
    *held = std::move(hold);
    return 0;
  }
  return reports->Fail(err::kWriteProtected, std::string(reports->Translate("This file was replaced by another file each time it was opened.")));
}

}  // namespace

int OpenInputFile(const PosixCalls& calls, const Place& place, std::string folded_name,
                  InputLock lock, const std::shared_ptr<FileReports>& reports,
                  std::unique_ptr<InputFile>* file, std::shared_ptr<ReplaceHold>* hold) {
  if (lock == InputLock::kReplaced) {
    std::shared_ptr<ReplaceHold> held;
    if (int error = OpenHeld(calls, place, reports, &held)) return error;
    held->opened = IdentityOf(std::move(folded_name), &held->read);
    *file = std::make_unique<PosixInputFile>(Descriptor(), held, held->opened);
    *hold = std::move(held);
    return 0;
  }
  // korva.cfg, or any file of a run that changes nothing: links followed.
  Place end;
  bool followed = false;
  if (int error = WalkLinks(place, false, &end, &followed)) return error;
  Descriptor fd;
  struct stat info;
  if (int error = OpenOrdinary(end, &fd, &info)) return error;
  // A program writing the file under an exclusive lock is not read
  // half-way.
  if (lock == InputLock::kShared && calls.flock(fd.get(), LOCK_SH | LOCK_NB) != 0 &&
      errno == EWOULDBLOCK) {
    return err::kWriteProtected;
  }
  *file = std::make_unique<PosixInputFile>(std::move(fd), nullptr,
                                           IdentityOf(std::move(folded_name), &info));
  return 0;
}

int CreateWorkFile(const PosixCalls& calls, const Place& place, std::string folded_name,
                   std::shared_ptr<ReplaceHold> hold, const std::shared_ptr<FileReports>& reports,
                   std::unique_ptr<OutputFile>* file) {
  if (hold) {
    if (int error = ClearKilledRun(calls, place, *hold, *reports)) return error;
  }
  InterruptsHeld held_back;  // until the file made is noted for undoing
  Descriptor fd;
  if (int error = MakeWorkName(calls, place, hold.get(), *reports, &fd)) return error;
  const int directory = place.directory->fd.get();
  struct stat made;
  if (fstat(fd.get(), &made) != 0) {
    const int error = DosErrorForErrno(errno);
    unlinkat(directory, place.leaf.c_str(), 0);
    return error;
  }
  Descriptor lock(fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
  if (lock.get() < 0) {
    const int error = DosErrorForErrno(errno);
    unlinkat(directory, place.leaf.c_str(), 0);
    return error;
  }
  NoteForUndo(Undo::kWorkFile, directory, place.leaf.c_str(), made.st_dev, made.st_ino);
  const int locked = calls.flock(fd.get(), LOCK_EX | LOCK_NB);
  const int lock_errno = errno;
  bool group_carried = true;
  const int owner_error =
      hold ? GiveOwner(calls, lock.get(), hold->read, hold->target.path, *reports, &group_carried)
           : 0;
  // From here the work file removes itself on failure.
  auto work = std::make_unique<WorkFile>(calls, std::move(fd), std::move(lock), place,
                                         std::move(hold), reports,
                                         IdentityOf(std::move(folded_name), &made), group_carried);
  // The file is new, so only a run that found it in the instant since
  // holds it; the lock is what tells the next run it is taken.
  if (locked != 0) return LockError(lock_errno);
  if (owner_error) return owner_error;
  *file = std::move(work);
  return 0;
}

}  // namespace korva
