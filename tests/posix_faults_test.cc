// Whole runs on the POSIX host with one system call made to fail: each
// failure is reported with its error number, and the message file is
// always whole. A write whose error is ignored, a skipped fsync of the
// file or of the directory, or a wrong errno mapping fails a case here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/korva98.h"
#include "platform/posix_calls.h"
#include "platform/posix_host.h"
#include "tests/posix_tool_process.h"
#include "tests/scratch_dir.h"
#include "tests/test_support.h"
#include "text/fatal_error.h"

namespace korva::testing {
namespace {

enum class Call { kNone, kOpen, kUnlink, kWrite, kFileSync, kDirectorySync, kClose, kTruncate, kLock, kChown, kChmod, kRename };

struct Fault {
  Call call = Call::kNone;
  int error = 0;
  Call also = Call::kNone;  // a second call that fails the same way
};

Fault injected;  // what the calls below obey

bool Hit(Call call) {
  if (injected.call != call && injected.also != call) return false;
  errno = injected.error;
  return true;
}

int OpenAt(int directory, const char* name, int flags, mode_t mode) {
  return Hit(Call::kOpen) ? -1 : ::openat(directory, name, flags, mode);
}
int UnlinkAt(int directory, const char* name, int flags) {
  return Hit(Call::kUnlink) ? -1 : ::unlinkat(directory, name, flags);
}
ssize_t Write(int fd, const void* data, size_t size) { return Hit(Call::kWrite) ? -1 : ::write(fd, data, size); }
int Sync(int fd) {
  struct stat info;
  const bool directory = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  return Hit(directory ? Call::kDirectorySync : Call::kFileSync) ? -1 : ::fsync(fd);
}
int Close(int fd) {
  const int result = ::close(fd);  // the descriptor goes whatever close says
  return Hit(Call::kClose) ? -1 : result;
}
int Truncate(int fd, off_t size) { return Hit(Call::kTruncate) ? -1 : ::ftruncate(fd, size); }
int Lock(int fd, int operation) { return Hit(Call::kLock) ? -1 : ::flock(fd, operation); }
int Chown(int fd, uid_t owner, gid_t group) { return Hit(Call::kChown) ? -1 : ::fchown(fd, owner, group); }
int Chmod(int fd, mode_t mode) { return Hit(Call::kChmod) ? -1 : ::fchmod(fd, mode); }
int Rename(int from_dir, const char* from, int to_dir, const char* to) {
  return Hit(Call::kRename) ? -1 : ::renameat(from_dir, from, to_dir, to);
}

PosixCalls FaultyCalls() {
  PosixCalls calls;
  calls.openat = OpenAt;
  calls.unlinkat = UnlinkAt;
  calls.write = Write;
  calls.fsync = Sync;
  calls.close = Close;
  calls.ftruncate = Truncate;
  calls.flock = Lock;
  calls.fchown = Chown;
  calls.fchmod = Chmod;
  calls.renameat = Rename;
  return calls;
}

// Runs korva98 in this process on `dir`/MAIL.TXT with `fault` injected;
// returns the exit status and what it showed.
int RunWithFault(const ScratchDir& dir, Fault fault, std::string* shown) {
  const std::string message_file = dir / "MAIL.TXT";
  const char* argv[] = {"korva98", "20", message_file.c_str()};
  PosixHost host(3, argv, "UTF-8", FaultyCalls());
  ScratchDir capture;
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved[] = {dup(0), dup(1), dup(2)};
  const int input = open("/dev/null", O_RDONLY);
  const int output = open((capture / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(input, 0);
  dup2(output, 1);
  dup2(output, 2);
  injected = fault;
  const int status = RunKorva98(host);
  injected = Fault();
  for (int fd = 0; fd < 3; ++fd) {
    dup2(saved[fd], fd);
    close(saved[fd]);
  }
  close(input);
  close(output);
  *shown = capture.Bytes("out");
  return status;
}

const std::string kConfig = CrLf({"MAIL", "DEF_SIGN", "--", "SIGN_01", "S1", "SIGN_END", "END"});
const std::string kOld = "DW;FOO;x\rhello\r--\r/ES\r";
const std::string kNew = CrLf({"DW;FOO;x", "hello", "S1", "/ES"});

struct FaultCase {
  std::string name;
  Fault fault;
  int code;
  std::string message_file;  // what the message file holds afterwards
  std::string work_file;     // "<missing>" when it is gone
};

TEST(PosixFaultTest, EveryFailedCallIsReportedAndTheMessageFileStaysWhole) {
  const std::vector<FaultCase> cases = {
      {"create: not permitted", {Call::kOpen, EACCES}, err::kPathAccess, kOld, "stale"},
      {"create: a link planted meanwhile", {Call::kOpen, ELOOP}, err::kPathAccess, kOld, "stale"},
      {"create: read-only file system", {Call::kOpen, EROFS}, err::kWriteProtected, kOld, "stale"},
      {"create: too many open files", {Call::kOpen, EMFILE}, err::kTooManyFiles, kOld, "stale"},
      {"create: disk full", {Call::kOpen, ENOSPC}, err::kDiskFull, kOld, "stale"},
      {"write: I/O error", {Call::kWrite, EIO}, err::kDeviceFault, kOld, ""},
      {"write: disk full", {Call::kWrite, ENOSPC}, err::kDiskFull, kOld, "<missing>"},
      {"write: disk full, removal refused", {Call::kWrite, ENOSPC, Call::kUnlink}, err::kDiskFull, kOld, ""},
      {"write: quota", {Call::kWrite, EDQUOT}, err::kDiskFull, kOld, "<missing>"},
      {"write: file too large", {Call::kWrite, EFBIG}, err::kDiskFull, kOld, "<missing>"},
      {"fsync: I/O error", {Call::kFileSync, EIO}, err::kDeviceFault, kOld, kNew},
      {"fsync: disk full", {Call::kFileSync, ENOSPC}, err::kDiskFull, kOld, "<missing>"},
      {"close: I/O error", {Call::kClose, EIO}, err::kDeviceFault, kOld, kNew},
      {"close: disk full", {Call::kClose, ENOSPC}, err::kDiskFull, kOld, "<missing>"},
      {"ftruncate: I/O error", {Call::kTruncate, EIO}, err::kDeviceFault, kOld, "stale"},
      {"flock: held elsewhere", {Call::kLock, EWOULDBLOCK}, err::kWriteProtected, kOld, "stale"},
      {"fchmod: I/O error", {Call::kChmod, EIO}, err::kDeviceIo, kOld, kNew},
      {"rename: other file system", {Call::kRename, EXDEV}, err::kIllegalArgument, kOld, kNew},
      {"rename: not permitted", {Call::kRename, EACCES}, err::kPathAccess, kOld, kNew},
      {"rename: read-only file system", {Call::kRename, EROFS}, err::kWriteProtected, kOld, kNew},
      {"directory fsync: I/O error", {Call::kDirectorySync, EIO}, err::kDeviceFault, kNew, "<missing>"},
  };
  for (const FaultCase& c : cases) {
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", kOld);
    dir.Put("MAIL.tmp", "stale", 0600);
    std::string shown;
    EXPECT_EQ(RunWithFault(dir, c.fault, &shown), 2) << c.name << "\n" << shown;
    EXPECT_NE(shown.find(ErrorMessage(c.code)), std::string::npos) << c.name << "\n" << shown;
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), c.message_file) << c.name;
    if (!c.work_file.empty()) {
      EXPECT_EQ(dir.Bytes("MAIL.tmp"), c.work_file) << c.name;
    }
  }
  // Nothing injected: the same run completes.
  ScratchDir dir;
  dir.Put("korva.cfg", kConfig);
  dir.Put("MAIL.TXT", kOld);
  std::string shown;
  EXPECT_EQ(RunWithFault(dir, Fault(), &shown), 0) << shown;
  EXPECT_EQ(dir.Bytes("MAIL.TXT"), kNew);
}

// Changing the owner: a failure is reported; "not permitted" is no
// failure, but then set-user and set-group bits are not carried over.
TEST(PosixFaultTest, OwnerChangeFailures) {
  const uid_t nobody = NobodyWhenRoot();
  if (nobody == 0) GTEST_SKIP() << "needs root to give the message file to another user";
  struct Case {
    std::string name;
    Fault fault;
    int status;
    std::string message_file;
    mode_t mode_after;
    uid_t owner_after;
  } cases[] = {
      {"I/O error", {Call::kChown, EIO}, 2, kOld, 06755, nobody},
      {"not permitted", {Call::kChown, EPERM}, 0, kNew, 0755, 0},
      {"permitted", {}, 0, kNew, 06755, nobody},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", kOld);
    ASSERT_EQ(chown((dir / "MAIL.TXT").c_str(), nobody, nobody), 0);
    ASSERT_EQ(chmod((dir / "MAIL.TXT").c_str(), 06755), 0);
    std::string shown;
    EXPECT_EQ(RunWithFault(dir, c.fault, &shown), c.status) << c.name << "\n" << shown;
    if (c.status == 2) {
      EXPECT_NE(shown.find(ErrorMessage(err::kDeviceIo)), std::string::npos) << c.name;
    }
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), c.message_file) << c.name;
    struct stat info;
    ASSERT_EQ(stat((dir / "MAIL.TXT").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.mode_after) << c.name;
    EXPECT_EQ(info.st_uid, c.owner_after) << c.name;
  }
}

}  // namespace
}  // namespace korva::testing
