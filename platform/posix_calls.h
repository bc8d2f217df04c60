// The system calls by which the POSIX host changes files, as a table.
//
// The host makes these calls only through the table it was given, so that
// tests can make any of them fail with a chosen errno and see that the
// failure is reported, not ignored.
#ifndef KORVA_PLATFORM_POSIX_CALLS_H_
#define KORVA_PLATFORM_POSIX_CALLS_H_

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace korva {

struct PosixCalls {
  static int OpenAt(int directory, const char* name, int flags, mode_t mode) {
    return ::openat(directory, name, flags, mode);
  }

  int (*openat)(int directory, const char* name, int flags, mode_t mode) = OpenAt;
  ssize_t (*write)(int fd, const void* data, size_t size) = ::write;
  int (*fsync)(int fd) = ::fsync;  // files and directories alike
  int (*close)(int fd) = ::close;
  int (*flock)(int fd, int operation) = ::flock;
  int (*fchown)(int fd, uid_t owner, gid_t group) = ::fchown;
  int (*fchmod)(int fd, mode_t mode) = ::fchmod;
  int (*renameat)(int from_directory, const char* from, int to_directory, const char* to) =
      ::renameat;
  // With RENAME_EXCHANGE the two names swap their files in one step; a
  // file system without it fails with EINVAL (ENOSYS before Linux 3.15).
  int (*renameat2)(int from_directory, const char* from, int to_directory, const char* to,
                   unsigned flags) = ::renameat2;
  int (*unlinkat)(int directory, const char* name, int flags) = ::unlinkat;
  int (*linkat)(int from_directory, const char* from, int to_directory, const char* to,
                int flags) = ::linkat;
};

}  // namespace korva

#endif  // KORVA_PLATFORM_POSIX_CALLS_H_
