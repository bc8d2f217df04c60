// Who holds a lock that stops a run, told in one sentence for the cause
// on its standard-error line: the process a dot-lock names and how long
// the lock has stood, or the holder of an fcntl, open-file-description or
// flock lock on the message file, as far as the system tells it.
//
// The sentences are CP932; the lock names given to them are already.
#ifndef KORVA_PLATFORM_POSIX_LOCK_HOLDERS_H_
#define KORVA_PLATFORM_POSIX_LOCK_HOLDERS_H_

#include <sys/types.h>

#include <ctime>
#include <string>
#include <string_view>

#include "platform/posix_reports.h"

namespace korva {

// The bytes of a small file of /proc ("" when it cannot be read).
std::string ReadProcFile(const char* path);

// Whether process `pid` exists, whoever's it is: kill(2) refusing to
// signal another user's process (EPERM) has found it all the same. A
// zombie counts as gone.
bool ProcessExists(pid_t pid);

// A live dot-lock `lock_name` holding process `pid` (0: none could be
// read from it), standing for `age` seconds.
std::string DotLockHolder(const FileReports& reports, const std::string& lock_name, pid_t pid, time_t age);

// The dot-lock `lock_name`, open at `fd`, whose flock a running korva98
// holds. That run is named by its flock, not by the process id in the
// lock: a run judging a stale lock holds the flock of a lock it did not
// make.
std::string RunningRunHolder(const FileReports& reports, const std::string& lock_name, int fd);

// The holder of the lock that a shared fcntl lock on `fd` ran into: the
// process of an fcntl lock, or an open-file-description lock, which
// belongs to no process (/proc/locks may name the one that took it).
std::string RecordLockHolder(const FileReports& reports, int fd);

// The same for the exclusive flock that a shared flock on `fd` ran into.
std::string FlockHolder(const FileReports& reports, int fd);

// The process that `locks` (the text of /proc/locks) gives for a write
// lock of `kind` ("FLOCK", "OFDLCK", "POSIX") held on the file `inode` of
// `device`; 0 when there is none or its process is not a positive number.
// Locks waited for ("->") hold nothing.
pid_t WriteLockHolderIn(std::string_view locks, std::string_view kind, dev_t device,
                        ino_t inode);

}  // namespace korva

#endif  // KORVA_PLATFORM_POSIX_LOCK_HOLDERS_H_
