// The system calls by which the POSIX host changes files, as a table, with
// the calls of libattr and libacl that carry a file's extended attributes
// and ACL.
//
// The host makes these calls only through the table it was given, so that
// tests can make any of them fail with a chosen errno and see that the
// failure is reported, not ignored.
#ifndef KORVA_PLATFORM_POSIX_CALLS_H_
#define KORVA_PLATFORM_POSIX_CALLS_H_

#include <attr/libattr.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>

namespace korva {

struct PosixCalls {
  static int OpenAt(int directory, const char* name, int flags, mode_t mode) {
    return ::openat(directory, name, flags, mode);
  }

  // Starts writing bytes [offset, offset + count) of `fd` back to the disk
  // without waiting for it, where the system has a call for that (Linux:
  // sync_file_range with SYNC_FILE_RANGE_WRITE); elsewhere it does nothing.
  // Only a hint: fsync still makes the file durable.
  static int StartWriteback(int fd, off_t offset, off_t count) {
#ifdef __linux__
    return ::sync_file_range(fd, offset, count, SYNC_FILE_RANGE_WRITE);
#else
    (void)fd, (void)offset, (void)count;
    return 0;
#endif
  }

  int (*openat)(int directory, const char* name, int flags, mode_t mode) = OpenAt;
  ssize_t (*write)(int fd, const void* data, size_t size) = ::write;
  ssize_t (*pwrite)(int fd, const void* data, size_t size, off_t offset) = ::pwrite;
  int (*fsync)(int fd) = ::fsync;  // files and directories alike
  int (*start_writeback)(int fd, off_t offset, off_t count) = StartWriteback;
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
  int (*fremovexattr)(int fd, const char* name) = ::fremovexattr;
  // Copies the extended attributes `check` accepts; every failure is told
  // to `context`'s error function, with errno set, and makes the result -1.
  int (*attr_copy_fd)(const char* from_path, int from, const char* to_path, int to,
                      int (*check)(const char* name, struct error_context* context),
                      struct error_context* context) = ::attr_copy_fd;
  // A file without an ACL gives one made of its permission bits.
  acl_t (*acl_get_fd)(int fd) = ::acl_get_fd;
  int (*acl_get_entry)(acl_t acl, int which, acl_entry_t* entry) = ::acl_get_entry;
  int (*acl_get_tag_type)(acl_entry_t entry, acl_tag_t* tag) = ::acl_get_tag_type;
  int (*acl_get_permset)(acl_entry_t entry, acl_permset_t* permissions) = ::acl_get_permset;
  int (*acl_clear_perms)(acl_permset_t permissions) = ::acl_clear_perms;
  int (*acl_set_fd)(int fd, acl_t acl) = ::acl_set_fd;
  int (*linkat)(int from_directory, const char* from, int to_directory, const char* to,
                int flags) = ::linkat;
};

}  // namespace korva

#endif  // KORVA_PLATFORM_POSIX_CALLS_H_
