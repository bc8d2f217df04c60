#include "platform/posix_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "ground/dos_errors.h"
#include "platform/posix_errors.h"

namespace korva {
namespace {

// A name that keeps changing under the lock (each holder renaming it away
// before the next gets it) is left after this many tries.
constexpr int kLockAttempts = 8;
// Links followed from one name before it counts as a loop, as the kernel's.
constexpr int kMaxLinks = 40;

// Closes a descriptor on every path out; Release() hands it over.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.Release();
    }
    return *this;
  }

  int get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

int OpenRetrying(const char* path, int flags) {
  int fd;
  do {
    fd = open(path, flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `leaf` in `directory` is, without following a link, `file`.
bool StillNames(int directory, const std::string& leaf, const struct stat& file) {
  struct stat named;
  return fstatat(directory, leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         SameInode(named, file);
}

int OpenDirectory(const HostPath& where, Descriptor* directory) {
  int fd = OpenRetrying(where.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return errno == ENOENT || errno == ENOTDIR ? err::kPathNotFound : DosErrorForErrno(errno);
  }
  *directory = Descriptor(fd);
  return 0;
}

// The directory and last component of a host path.
HostPath SplitHostPath(const std::string& path) {
  HostPath where;
  where.path = path;
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    where.directory = ".";
    where.leaf = path;
  } else {
    where.directory = slash == 0 ? "/" : path.substr(0, slash);
    where.leaf = path.substr(slash + 1);
  }
  if (where.leaf.empty()) where.leaf = ".";
  return where;
}

int WriteAll(const PosixCalls& calls, int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = calls.write(fd, data, size);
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

// Makes what was written to `fd` (a file or a directory) durable. A file
// system that cannot synchronise a directory leaves it to itself.
int SyncDescriptor(const PosixCalls& calls, int fd) {
  if (calls.fsync(fd) == 0 || errno == EINVAL || errno == EROFS) return 0;
  return DosErrorForWriteErrno(errno);
}

class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(Descriptor fd, FileIdentity identity)
      : fd_(std::move(fd)), identity_(std::move(identity)) {}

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
  std::int64_t Size() const override { return identity_.size; }
  const FileIdentity& identity() const override { return identity_; }

 private:
  Descriptor fd_;
  FileIdentity identity_;
};

// The work file. `fd_` is written and closed by Close; `held_`, a
// duplicate of it, keeps the flock (which belongs to the open file, not to
// one descriptor) and serves the changes of owner and mode until the
// rename.
class WorkFile final : public OutputFile {
 public:
  WorkFile(const PosixCalls& calls, Charset& charset, Descriptor fd, Descriptor held,
           Descriptor directory, std::string leaf, FileIdentity identity)
      : calls_(calls),
        charset_(charset),
        fd_(std::move(fd)),
        held_(std::move(held)),
        directory_(std::move(directory)),
        leaf_(std::move(leaf)),
        identity_(std::move(identity)) {}

  ~WorkFile() override {
    // Unchecked: only a failed run gets here with the file still open.
    if (fd_.get() >= 0) calls_.close(fd_.Release());
  }

  int Write(const char* data, std::size_t size) override {
    if (fd_.get() < 0) return err::kBadFileName;  // already closed
    return RemovedOnDiskFull(WriteAll(calls_, fd_.get(), data, size));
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

  int Replace(const std::string& target, const FileIdentity& expected) override;

  const FileIdentity& identity() const override { return identity_; }

 private:
  // A partial work file would keep the disk full for everyone; it goes.
  int RemovedOnDiskFull(int error) {
    if (error == err::kDiskFull && !removed_) {
      struct stat mine;
      if (fstat(held_.get(), &mine) == 0 && StillNames(directory_.get(), leaf_, mine)) {
        calls_.unlinkat(directory_.get(), leaf_.c_str(), 0);
      }
      removed_ = true;
    }
    return error;
  }

  // Whether the target is still the file that was read, unchanged.
  static bool Unchanged(int directory, const std::string& leaf, const FileIdentity& expected) {
    struct stat now;
    if (fstatat(directory, leaf.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return IdentityOf(expected.folded_name, &now).UnchangedSince(expected);
  }

  bool StillNamed() const {
    struct stat mine;
    return fstat(held_.get(), &mine) == 0 && StillNames(directory_.get(), leaf_, mine);
  }

  int TakeOver(const struct stat& target);

  PosixCalls calls_;
  Charset& charset_;
  Descriptor fd_;
  Descriptor held_;
  Descriptor directory_;
  std::string leaf_;
  FileIdentity identity_;
  bool removed_ = false;
};

// Owner and group first, since changing them clears the set-user and
// set-group bits; where they may not be changed those bits are dropped, so
// that they never give the original owner's rights to this user.
int WorkFile::TakeOver(const struct stat& target) {
  struct stat mine;
  if (fstat(held_.get(), &mine) != 0) return DosErrorForErrno(errno);
  mode_t mode = target.st_mode & 07777;
  if (mine.st_uid != target.st_uid || mine.st_gid != target.st_gid) {
    if (calls_.fchown(held_.get(), target.st_uid, target.st_gid) != 0) {
      if (errno != EPERM) return DosErrorForErrno(errno);
      mode &= static_cast<mode_t>(~(S_ISUID | S_ISGID));
    }
  }
  if (calls_.fchmod(held_.get(), mode) != 0) return DosErrorForErrno(errno);
  return 0;
}

int WorkFile::Replace(const std::string& target, const FileIdentity& expected) {
  if (fd_.get() >= 0 || removed_) return err::kBadFileName;  // still open, or gone
  HostPath named;
  if (int error = ResolveDosName(target, charset_, &named)) return error;
  std::string final_path;
  if (int error = FollowLinkPath(named.path, &final_path)) return error;
  const HostPath where = SplitHostPath(final_path);
  Descriptor directory;
  if (int error = OpenDirectory(where, &directory)) return error;
  struct stat now;
  if (fstatat(directory.get(), where.leaf.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
    return ErrorForName(errno, where);
  }
  if (!S_ISREG(now.st_mode)) return err::kPathAccess;
  // The read-only attribute of DOS: without the owner's write bit the
  // file may not be deleted. The bit itself is tested, since root may
  // write anything.
  if ((now.st_mode & S_IWUSR) == 0) return err::kPathAccess;
  if (!Unchanged(directory.get(), where.leaf, expected)) return err::kWriteProtected;
  if (int error = TakeOver(now)) return error;
  // The last look before the rename, as close to it as can be.
  if (!Unchanged(directory.get(), where.leaf, expected) || !StillNamed()) {
    return err::kWriteProtected;
  }
  if (calls_.renameat(directory_.get(), leaf_.c_str(), directory.get(), where.leaf.c_str()) != 0) {
    return DosErrorForRenameErrno(errno);
  }
  // The rename is done; syncing the directory makes it survive a crash.
  if (int error = SyncDescriptor(calls_, directory.get())) return error;
  struct stat here, there;
  if (fstat(directory_.get(), &here) == 0 && fstat(directory.get(), &there) == 0 &&
      !SameInode(here, there)) {
    return SyncDescriptor(calls_, directory_.get());
  }
  return 0;
}

// The work file's name, opened without following a link and without
// emptying it: whatever is not an ordinary file is never opened at all.
int OpenWorkName(const PosixCalls& calls, int directory, const HostPath& where, Descriptor* fd) {
  struct stat before;
  if (fstatat(directory, where.leaf.c_str(), &before, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(before.st_mode)) return err::kPathAccess;
  } else if (errno != ENOENT) {
    return ErrorForName(errno, where);
  }
  int opened;
  do {
    opened = calls.openat(directory, where.leaf.c_str(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  } while (opened < 0 && errno == EINTR);
  // ELOOP: a link planted since the look; ENXIO: likewise a FIFO.
  if (opened < 0) {
    return errno == ELOOP || errno == ENXIO ? err::kPathAccess : ErrorForName(errno, where);
  }
  *fd = Descriptor(opened);
  struct stat info;
  if (fstat(fd->get(), &info) != 0) return DosErrorForErrno(errno);
  return S_ISREG(info.st_mode) ? 0 : err::kPathAccess;
}

int LockError(int error) {
  return error == EWOULDBLOCK || error == ENOLCK ? err::kWriteProtected : DosErrorForErrno(error);
}

}  // namespace

int ErrorForName(int error, const HostPath& where) {
  if (error != ENOENT) return DosErrorForErrno(error);
  struct stat info;
  if (stat(where.directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    return err::kFileNotFound;
  }
  return err::kPathNotFound;
}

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

int OpenInputFile(const HostPath& where, std::string folded_name, InputLock lock,
                  std::unique_ptr<InputFile>* file, uid_t* owner) {
  // O_NONBLOCK: a FIFO without a writer would block the open forever.
  Descriptor fd(OpenRetrying(where.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return errno == ENXIO ? err::kPathAccess : ErrorForName(errno, where);
  struct stat info;
  if (fstat(fd.get(), &info) != 0) return DosErrorForErrno(errno);
  // A FIFO, socket, device (/dev/zero never ends) or directory.
  if (!S_ISREG(info.st_mode)) return err::kPathAccess;
  const int flags = fcntl(fd.get(), F_GETFL);
  if (flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return DosErrorForErrno(errno);
  }
  // A program writing the file under an exclusive lock is not read
  // half-way; without lock support the file is read as it is.
  if (lock == InputLock::kShared && flock(fd.get(), LOCK_SH | LOCK_NB) != 0 &&
      errno == EWOULDBLOCK) {
    return err::kWriteProtected;
  }
  *owner = info.st_uid;
  *file = std::make_unique<PosixInputFile>(std::move(fd), IdentityOf(std::move(folded_name), &info));
  return 0;
}

int CreateWorkFile(const PosixCalls& calls, Charset& charset, const HostPath& where,
                   std::string folded_name, uid_t other_owner,
                   std::unique_ptr<OutputFile>* file) {
  Descriptor directory;
  if (int error = OpenDirectory(where, &directory)) return error;
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    Descriptor fd;
    if (int error = OpenWorkName(calls, directory.get(), where, &fd)) return error;
    if (calls.flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return LockError(errno);
    struct stat held;
    if (fstat(fd.get(), &held) != 0) return DosErrorForErrno(errno);
    // The run that held it may have renamed it away before letting go:
    // the name is then another file, to be opened afresh.
    if (!StillNames(directory.get(), where.leaf, held)) continue;
    // A second name would keep the old text, or expose the new one; a
    // stranger's file may be open elsewhere for reading.
    if (held.st_nlink > 1 || (held.st_uid != geteuid() && held.st_uid != other_owner)) {
      return err::kPathAccess;
    }
    if (calls.ftruncate(fd.get(), 0) != 0) return DosErrorForWriteErrno(errno);
    if ((held.st_mode & 07777) != 0600 && calls.fchmod(fd.get(), 0600) != 0) {
      return DosErrorForErrno(errno);
    }
    Descriptor lock(fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
    if (lock.get() < 0) return DosErrorForErrno(errno);
    held.st_size = 0;
    *file = std::make_unique<WorkFile>(calls, charset, std::move(fd), std::move(lock),
                                       std::move(directory), where.leaf,
                                       IdentityOf(std::move(folded_name), &held));
    return 0;
  }
  return err::kWriteProtected;
}

int FollowLinkPath(const std::string& path, std::string* final_path) {
  std::string current = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat info;
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      *final_path = current;
      return 0;
    }
    std::string target(static_cast<std::size_t>(info.st_size) + 256, '\0');
    const ssize_t length = readlink(current.c_str(), target.data(), target.size());
    if (length < 0) return DosErrorForErrno(errno);
    target.resize(static_cast<std::size_t>(length));
    if (target.empty()) return err::kFileNotFound;
    if (target[0] != '/') {
      const HostPath link = SplitHostPath(current);
      target = (link.directory == "/" ? "/" : link.directory + "/") + target;
    }
    current = std::move(target);
  }
  return err::kMalformedName;  // a loop of links, as ELOOP
}

}  // namespace korva
