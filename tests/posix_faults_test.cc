// Whole runs on the POSIX host with one system call made to fail: each
// failure is reported with its error number, and the message file is
// always whole. A write whose error is ignored, a skipped fsync of the
// file or of the directory, or a wrong errno mapping fails a case here.
#include <attr/error_context.h>
#include <attr/libattr.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/korva98.h"
#include "platform/posix_calls.h"
#include "platform/posix_host.h"
#include "platform/posix_interrupt.h"
#include "platform/posix_run_mark.h"
#include "tests/posix_tool_process.h"
#include "tests/scratch_dir.h"
#include "tests/test_support.h"
#include "text/fatal_error.h"
#include "text/messages.h"
#include "text/sentence.h"
#include "text/text_line.h"

namespace korva::testing {
namespace {

enum class Call { kNone, kOpen, kUnlink, kWrite, kFileSync, kDirectorySync, kClose, kLock, kChown, kChmod, kRename, kExchange, kWriteback, kLink, kSetAttribute, kReadAcl, kMarkWrite };

struct Fault {
  Call call = Call::kNone;
  int error = 0;
  Call also = Call::kNone;  // a second call that fails the same way
  // Whether the calls on the dot-lock fail too; by default they pass, so
  // that the fault reaches the work file.
  bool dot_lock = false;
  // Something another program does just before the first call `call`
  // (which then does not fail, unless `fail_from` says so).
  void (*before)() = nullptr;
  int skip = 0;  // calls `call` let pass before `before` acts
  int also_error = 0;  // when set, the errno `also` fails with instead
  bool again = false;  // `before` acts before every call `call` from the chosen one on
  int fail_from = -1;  // when set, the calls `call` from this one on fail
  // Something that happens just after the call `after_call` returns (a
  // kill, say), at that call after `after_skip` others.
  Call after_call = Call::kNone;
  void (*after)() = nullptr;
  int after_skip = 0;
  // The work file cannot be made without a name (no O_TMPFILE): it is
  // created by name, and no mark is written.
  bool no_unnamed_files = false;
};

Fault injected;  // what the calls below obey
int calls_seen = 0;  // of `injected.call`
int after_calls_seen = 0;  // of `injected.after_call`

// Whether `fd` is a dot-lock, by its name: one being made is a file
// without a name yet, as a work file may be too; the dot-lock is the one
// readable by all while it is written.
bool IsDotLock(int fd) {
  char path[4096];
  const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
  if (length < 0) return false;
  path[length] = '\0';
  if (std::string_view(path).ends_with(".lock")) return true;
  struct stat info;
  return std::string_view(path).ends_with(" (deleted)") && fstat(fd, &info) == 0 &&
         (info.st_mode & 0044) != 0;
}

bool Hit(Call call, bool on_dot_lock = false) {
  if (injected.call != call && injected.also != call) return false;
  if (on_dot_lock && !injected.dot_lock) return false;
  const int seen = calls_seen++;
  if (injected.before && injected.call == call &&
      (seen == injected.skip || (injected.again && seen > injected.skip))) {
    injected.before();
  }
  const bool counted = injected.before || injected.fail_from >= 0;
  if (counted && (injected.fail_from < 0 || seen < injected.fail_from)) return false;
  const bool second = injected.call != call && injected.also_error != 0;
  errno = second ? injected.also_error : injected.error;
  return true;
}

// After the call `call` returned: the hook of `injected.after_call`.
template <typename Result>
Result After(Call call, Result result, bool on_dot_lock = false) {
  if (injected.after && injected.after_call == call && !on_dot_lock &&
      after_calls_seen++ == injected.after_skip) {
    const int saved = errno;
    injected.after();
    errno = saved;
  }
  return result;
}

int OpenAt(int directory, const char* name, int flags, mode_t mode) {
  // Both the dot-lock and the work file may be made without a name first:
  // the dot-lock is readable by all (0644), the work file by its user only.
  const bool dot_lock = std::string_view(name).ends_with(".lock") ||
                        ((flags & O_TMPFILE) == O_TMPFILE && (mode & 0044) != 0);
  if (injected.no_unnamed_files && !dot_lock && (flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return Hit(Call::kOpen, dot_lock) ? -1 : ::openat(directory, name, flags, mode);
}
int UnlinkAt(int directory, const char* name, int flags) {
  const bool dot_lock = std::string_view(name).ends_with(".lock");
  return Hit(Call::kUnlink, dot_lock) ? -1 : After(Call::kUnlink, ::unlinkat(directory, name, flags), dot_lock);
}
ssize_t Write(int fd, const void* data, size_t size) {
  const bool dot_lock = IsDotLock(fd);
  return Hit(Call::kWrite, dot_lock) ? -1 : After(Call::kWrite, ::write(fd, data, size), dot_lock);
}
int Sync(int fd) {
  struct stat info;
  const bool directory = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  return Hit(directory ? Call::kDirectorySync : Call::kFileSync) ? -1 : ::fsync(fd);
}
// The ranges whose writeback was started, failed or not.
std::vector<std::pair<off_t, off_t>> writebacks;
int StartWriteback(int fd, off_t offset, off_t count) {
  writebacks.emplace_back(offset, count);
  return Hit(Call::kWriteback) ? -1 : PosixCalls::StartWriteback(fd, offset, count);
}
int Close(int fd) {
  const int result = ::close(fd);  // the descriptor goes whatever close says
  return Hit(Call::kClose) ? -1 : result;
}
int Lock(int fd, int operation) { return Hit(Call::kLock) ? -1 : ::flock(fd, operation); }
int Chown(int fd, uid_t owner, gid_t group) { return Hit(Call::kChown) ? -1 : ::fchown(fd, owner, group); }
int Chmod(int fd, mode_t mode) { return Hit(Call::kChmod) ? -1 : ::fchmod(fd, mode); }
int Rename(int from_dir, const char* from, int to_dir, const char* to) {
  return Hit(Call::kRename) ? -1 : After(Call::kRename, ::renameat(from_dir, from, to_dir, to));
}
int Exchange(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  return Hit(Call::kExchange) ? -1 : After(Call::kExchange, ::renameat2(from_dir, from, to_dir, to, flags));
}

int Link(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  return Hit(Call::kLink, std::string_view(to).ends_with(".lock")) ? -1
                                                                   : ::linkat(from_dir, from, to_dir, to, flags);
}
// libattr tells of a failure through the context's error function, with
// errno set, and goes on.
int CopyAttributes(const char* from_path, int from, const char* to_path, int to,
                   int (*check)(const char*, struct error_context*), struct error_context* context) {
  if (!Hit(Call::kSetAttribute)) return ::attr_copy_fd(from_path, from, to_path, to, check, context);
  context->error(context, "");
  return -1;
}
acl_t ReadAcl(int fd) { return Hit(Call::kReadAcl) ? nullptr : ::acl_get_fd(fd); }
// Only the mark is written at an offset: into the run's dot-lock.
ssize_t MarkWrite(int fd, const void* data, size_t size, off_t offset) {
  return Hit(Call::kMarkWrite) ? -1 : ::pwrite(fd, data, size, offset);
}

PosixCalls FaultyCalls() {
  PosixCalls calls;
  calls.openat = OpenAt;
  calls.unlinkat = UnlinkAt;
  calls.write = Write;
  calls.fsync = Sync;
  calls.start_writeback = StartWriteback;
  calls.close = Close;
  calls.flock = Lock;
  calls.fchown = Chown;
  calls.fchmod = Chmod;
  calls.renameat = Rename;
  calls.renameat2 = Exchange;
  calls.linkat = Link;
  calls.attr_copy_fd = CopyAttributes;
  calls.acl_get_fd = ReadAcl;
  calls.pwrite = MarkWrite;
  return calls;
}

// Runs korva98 in this process on `dir`/`relative` with `fault` injected,
// its standard output and error written into the file `shown_into`;
// returns the exit status.
int RunWithFaultInto(const ScratchDir& dir, Fault fault, const std::string& relative,
                     const std::string& shown_into) {
  const std::string message_file = dir / relative;
  const char* argv[] = {"korva98", "20", message_file.c_str()};
  PosixHost host(3, argv, "ANSI_X3.4-1968", FaultyCalls());  // standard error in Shift-JIS
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved[] = {dup(0), dup(1), dup(2)};
  const int input = open("/dev/null", O_RDONLY);
  const int output = open(shown_into.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(input, 0);
  dup2(output, 1);
  dup2(output, 2);
  injected = fault;
  calls_seen = 0;
  after_calls_seen = 0;
  const int status = RunKorva98(host);
  injected = Fault();
  for (int fd = 0; fd < 3; ++fd) {
    dup2(saved[fd], fd);
    close(saved[fd]);
  }
  close(input);
  close(output);
  return status;
}

// The same on `dir`/MAIL.TXT; returns the exit status and what it showed.
int RunWithFault(const ScratchDir& dir, Fault fault, std::string* shown,
                 const std::string& relative = "MAIL.TXT") {
  ScratchDir capture;
  const int status = RunWithFaultInto(dir, fault, relative, capture / "out");
  *shown = capture.Bytes("out");
  return status;
}

// The same in a child process that has the signal handlers of a real run;
// returns the child's wait status.
int WaitStatusOfRunInChild(const ScratchDir& dir, Fault fault, std::string* shown) {
  ScratchDir capture;
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child == 0) {
    HandleInterrupts();
    _exit(RunWithFaultInto(dir, fault, "MAIL.TXT", capture / "out"));
  }
  int status = 0;
  waitpid(child, &status, 0);
  *shown = capture.Bytes("out");
  return status;
}

const std::string kConfig = CrLf({"MAIL", "DEF_SIGN", "--", "SIGN_01", "S1", "SIGN_END", "END"});
const std::string kOld = "DW;FOO;x\rhello\r--\r/ES\r";
const std::string kNew = CrLf({"DW;FOO;x", "hello", "S1", "/ES"});

// What a standard-error line is about.
enum class About { kMessageFile, kWorkFile, kDirectory };

struct FaultCase {
  std::string name;
  Fault fault;
  int code;
  std::string message_file;  // what the message file holds afterwards
  std::string work_file;     // "<missing>" when it is gone
  // The cause the standard-error line gives after the error text, naming
  // files of the scratch directory as "@/" (empty: none besides the one
  // every line after the replace gives), and what the line is about.
  std::string cause = {};
  About about = About::kMessageFile;
};

// `text` with "@/" standing for `dir` and a slash.
std::string InDir(const ScratchDir& dir, const std::string& text) {
  std::string filled = text;
  for (std::size_t at; (at = filled.find("@/")) != std::string::npos;) {
    filled.replace(at, 2, dir / "");
  }
  return filled;
}

// The standard-error line a case ends with. The files are named as the
// run was given them, upper-cased on the way in; the directory by its
// path.
std::string ExpectedLine(const ScratchDir& dir, const FaultCase& c) {
  // The directory as typed, the file as on disk.
  std::string subject = dir / "MAIL.TXT";
  if (c.about == About::kWorkFile) subject = dir / "MAIL.tmp";
  if (c.about == About::kDirectory) subject = dir.path();
  return "korva98: " + subject + ": " + ErrorLineText(c.code, EnglishTexts()) + ": " + InDir(dir, c.cause) + "\n";
}

// A failure that leaves the message file as it was removes the work file;
// once the message file is replaced, the old text stays only where it
// could not be removed, and the line says so. No failure leaves a
// dot-lock.
TEST(PosixFaultTest, EveryFailedCallIsReportedAndTheMessageFileStaysWhole) {
  const std::string kMissing = "<missing>";
  const std::string kReadOnlyReplacing("The file system is read-only, so this file cannot be replaced.");
  const std::string kMountPoint("This file is a mount point (a bind mount or the like), so it cannot be replaced.");
  const std::vector<FaultCase> cases = {
      // A directory the user may not write in is what the line is about.
      {"dot-lock: not permitted", {Call::kOpen, EACCES, Call::kNone, true}, err::kPathAccess, kOld, kMissing,
       Sentence("There is no permission to make %1$s in this directory.", {"MAIL.TXT.lock"}), About::kDirectory},
      {"dot-lock: read-only file system", {Call::kOpen, EROFS, Call::kNone, true}, err::kWriteProtected, kOld, kMissing,
       Sentence("The file system is read-only, so %1$s cannot be made.", {"@/MAIL.TXT.lock"})},
      {"dot-lock: disk full", {Call::kWrite, ENOSPC, Call::kNone, true}, err::kDiskFull, kOld, kMissing},
      // Taken each time, and gone each time it is looked at.
      {"dot-lock: a lock that comes and goes", {Call::kLink, EEXIST, Call::kNone, true}, err::kWriteProtected, kOld, kMissing,
       Sentence("The lock file %1$s kept appearing and going, so the lock could not be taken.", {"@/MAIL.TXT.lock"})},
      {"create: not permitted", {Call::kOpen, EACCES}, err::kPathAccess, kOld, kMissing,
       Sentence("There is no permission to make %1$s in this directory.", {"MAIL.tmp"}), About::kDirectory},
      {"create: read-only file system", {Call::kOpen, EROFS}, err::kWriteProtected, kOld, kMissing,
       Sentence("The file system is read-only, so %1$s cannot be made.", {"@/MAIL.tmp"}), About::kWorkFile},
      {"create: too many open files", {Call::kOpen, EMFILE}, err::kTooManyFiles, kOld, kMissing},
      {"create: disk full", {Call::kOpen, ENOSPC}, err::kDiskFull, kOld, kMissing},
      {"create: name too long", {Call::kOpen, ENAMETOOLONG}, err::kMalformedName, kOld, kMissing},
      {"create: linking the new file in, disk full", {Call::kLink, ENOSPC}, err::kDiskFull, kOld, kMissing},
      {"write: I/O error", {Call::kWrite, EIO}, err::kDeviceFault, kOld, kMissing},
      {"write: disk full", {Call::kWrite, ENOSPC}, err::kDiskFull, kOld, kMissing},
      {"write: disk full, removal refused", {Call::kWrite, ENOSPC, Call::kUnlink}, err::kDiskFull, kOld, ""},
      {"write: quota", {Call::kWrite, EDQUOT}, err::kDiskFull, kOld, kMissing},
      {"write: file too large", {Call::kWrite, EFBIG}, err::kDiskFull, kOld, kMissing},
      {"fsync: I/O error", {Call::kFileSync, EIO}, err::kDeviceFault, kOld, kMissing},
      {"fsync: disk full", {Call::kFileSync, ENOSPC}, err::kDiskFull, kOld, kMissing},
      {"close: I/O error", {Call::kClose, EIO}, err::kDeviceFault, kOld, kMissing},
      {"close: disk full", {Call::kClose, ENOSPC}, err::kDiskFull, kOld, kMissing},
      {"flock: held elsewhere", {Call::kLock, EWOULDBLOCK}, err::kWriteProtected, kOld, kMissing},
      // Without locks the work file would be written unlocked.
      {"flock: no locks on this file system", {Call::kLock, ENOLCK}, err::kWriteProtected, kOld, kMissing},
      {"fchmod: I/O error", {Call::kChmod, EIO}, err::kDeviceIo, kOld, kMissing},
      {"exchange: other file system", {Call::kExchange, EXDEV}, err::kIllegalArgument, kOld, kMissing},
      {"exchange: not permitted", {Call::kExchange, EACCES}, err::kPathAccess, kOld, kMissing},
      {"exchange: read-only file system", {Call::kExchange, EROFS}, err::kWriteProtected, kOld, kMissing, kReadOnlyReplacing},
      // A message file bind-mounted there cannot be renamed over.
      {"exchange: a mount point", {Call::kExchange, EBUSY}, err::kWriteProtected, kOld, kMissing, kMountPoint},
      {"no exchange, rename: other file system", {Call::kExchange, EINVAL, Call::kRename}, err::kIllegalArgument, kOld, kMissing},
      {"no exchange, rename: read-only file system", {Call::kExchange, EROFS, Call::kRename}, err::kWriteProtected, kOld, kMissing, kReadOnlyReplacing},
      {"no exchange, rename refused: read-only file system",
       {.call = Call::kExchange, .error = EINVAL, .also = Call::kRename, .also_error = EROFS},
       err::kWriteProtected, kOld, kMissing, kReadOnlyReplacing},
      {"no exchange, rename refused: a mount point",
       {.call = Call::kExchange, .error = EINVAL, .also = Call::kRename, .also_error = EBUSY},
       err::kWriteProtected, kOld, kMissing, kMountPoint},
      {"directory fsync: I/O error", {Call::kDirectorySync, EIO}, err::kDeviceFault, kNew, kMissing},
      {"the displaced file not removed", {Call::kUnlink, EIO}, err::kDeviceIo, kNew, kOld},
  };
  for (const FaultCase& c : cases) {
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", kOld);
    std::string shown;
    EXPECT_EQ(RunWithFault(dir, c.fault, &shown), 2) << c.name << "\n" << shown;
    EXPECT_NE(shown.find(ErrorMessage(c.code)), std::string::npos) << c.name << "\n" << shown;
    if (!c.cause.empty()) {
      EXPECT_NE(shown.find(ExpectedLine(dir, c)), std::string::npos) << c.name << "\n" << shown;
    }
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), c.message_file) << c.name;
    EXPECT_EQ(dir.Bytes("MAIL.tmp"), c.work_file) << c.name;
    EXPECT_FALSE(dir.Has("MAIL.TXT.lock")) << c.name;
    // Once the message file is replaced the line says so, and what the
    // work file's name holds when the old text is left there.
    const bool replaced = c.message_file == kNew;
    const bool old_text_left = c.work_file == kOld;
    EXPECT_EQ(shown.find(ReplacedNotDurableDetail()) != std::string::npos, replaced && !old_text_left)
        << c.name << shown;
    const std::string old_text_line =
        Sentence("%1$s holds the result of this run, and %2$s the text %1$s held before it.", {dir / "MAIL.TXT", dir / "MAIL.tmp"});
    EXPECT_EQ(shown.find(old_text_line) != std::string::npos, old_text_left) << c.name << shown;
  }
  // Nothing injected: the same run completes.
  ScratchDir dir;
  dir.Put("korva.cfg", kConfig);
  dir.Put("MAIL.TXT", kOld);
  std::string shown;
  EXPECT_EQ(RunWithFault(dir, Fault(), &shown), 0) << shown;
  EXPECT_EQ(dir.Bytes("MAIL.TXT"), kNew);
  EXPECT_EQ(dir.Names(), std::vector<std::string>({"MAIL.TXT", "korva.cfg"}));
}

// Every 8 MiB written the writeback of those bytes is started, in whole
// pages; it is only a hint, so its failure changes nothing in the run.
// An attribute or an ACL that cannot be carried over stops the run at the
// replace step, memory that ran out with 14: the message file keeps its
// text and its attribute, and the work file goes.
TEST(PosixFaultTest, AnAttributeNotCarriedOverStopsTheReplace) {
  const struct {
    Call call;
    int error;
    int code;
  } cases[] = {
      {Call::kSetAttribute, EIO, err::kDeviceIo},
      {Call::kSetAttribute, ENOMEM, err::kOutOfStringSpace},
      {Call::kReadAcl, EIO, err::kDeviceIo},
      {Call::kReadAcl, ENOMEM, err::kOutOfStringSpace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.call == Call::kSetAttribute ? "attributes: " : "ACL: ") + std::strerror(c.error));
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", kOld);
    const std::string message_file = dir / "MAIL.TXT";
    if (setxattr(message_file.c_str(), "user.note", "kept", 4, 0) != 0) {
      GTEST_SKIP() << "no user attributes on this file system: " << std::strerror(errno);
    }
    std::string shown;
    EXPECT_EQ(RunWithFault(dir, {c.call, c.error}, &shown), 2) << shown;
    EXPECT_NE(shown.find(ErrorMessage(c.code)), std::string::npos) << shown;
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), kOld);
    EXPECT_FALSE(dir.Has("MAIL.tmp"));
    char value[8] = {};
    EXPECT_EQ(getxattr(message_file.c_str(), "user.note", value, sizeof value), 4);
    EXPECT_EQ(std::string(value), "kept");
  }
}

TEST(PosixFaultTest, EarlyWritebackIsAHint) {
  std::string body;
  const std::string line = std::string(98, 'w') + "\r\n";
  while (body.size() < (std::size_t{17} << 20)) body += line;
  const std::string input = "DW;FOO;x\r\n" + body + "--\r\n/ES\r\n";
  const std::string output = "DW;FOO;x\r\n" + body + "S1\r\n/ES\r\n";
  for (int error : {0, EIO, EINVAL}) {
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", input);
    writebacks.clear();
    std::string shown;
    Fault fault;
    if (error != 0) fault = {Call::kWriteback, error};
    EXPECT_EQ(RunWithFault(dir, fault, &shown), 0) << error << shown;
    EXPECT_TRUE(dir.Bytes("MAIL.TXT") == output) << error;
    EXPECT_EQ(dir.Names(), std::vector<std::string>({"MAIL.TXT", "korva.cfg"})) << error;
    ASSERT_EQ(writebacks.size(), 2u) << error;
    EXPECT_EQ(writebacks[0].first, 0) << error;
    EXPECT_EQ(writebacks[1].first, writebacks[0].second) << error;
    for (auto [offset, count] : writebacks) {
      EXPECT_GE(count, off_t{8} << 20) << error;
      EXPECT_EQ(count % 4096, 0) << error;
    }
  }
}

// A file system without the exchange (EINVAL; ENOSYS on old kernels) gets
// the plain rename, after the same checks.
TEST(PosixFaultTest, WithoutTheExchangeThePlainRenameReplaces) {
  for (int error : {EINVAL, ENOSYS}) {
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", kOld);
    std::string shown;
    EXPECT_EQ(RunWithFault(dir, {Call::kExchange, error}, &shown), 0) << shown;
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), kNew);
    EXPECT_EQ(dir.Names(), std::vector<std::string>({"MAIL.TXT", "korva.cfg"}));
  }
}

// A signal comes at the worst moments of the replace step: just before
// the exchange, and just before the removal of the old text displaced
// under the work file's name. It waits for the step to end: the message
// file then holds the new text, no work file holds the old, and the run
// ends by the signal with the line that says the replace was done. Runs
// in a child, which the signal ends, with the handlers of a real run.
TEST(PosixFaultTest, ASignalWaitsUntilTheReplaceStepHasEnded) {
  const std::string line_end = "MAIL.TXT: " + std::string("Interrupted by a signal; the message file was already replaced.") + "\n";
  for (Call call : {Call::kExchange, Call::kUnlink}) {
    SCOPED_TRACE(call == Call::kExchange ? "at the exchange" : "at the removal of the old text");
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", kOld);
    Fault fault;
    fault.call = call;
    fault.before = [] { raise(SIGTERM); };
    std::string shown;
    const int status = WaitStatusOfRunInChild(dir, fault, &shown);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status) << "\n" << shown;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), kNew);
    EXPECT_EQ(dir.Names(), std::vector<std::string>({"MAIL.TXT", "korva.cfg"}));
    EXPECT_TRUE(shown.ends_with(line_end)) << shown;
  }
}

std::string* scratch_for_hooks;  // the directory the hooks below act in
int saves_made = 0;  // by SaveNumbered below

// A scratch directory with korva.cfg and the old message file, where the
// hooks act, and the names of its files.
struct HookedDir {
  ScratchDir dir;
  std::string path;  // dir without its trailing "/"
  std::string message_file = dir / "MAIL.TXT";
  std::string work_file = dir / "MAIL.tmp";
  std::string lock = dir / "MAIL.TXT.lock";

  HookedDir() {
    path = dir / "";
    path.pop_back();
    scratch_for_hooks = &path;
    saves_made = 0;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", kOld);
  }
  std::vector<std::string> Names() const { return dir.Names(); }
};

const std::string kSaved = "DW;FOO;saved\rby another\r--\r/ES\r";

// Another program saving by rename: a new file put under the name.
void SaveByRename() {
  const std::string dir = *scratch_for_hooks;
  const std::string saved = dir + "/saved";
  FILE* file = std::fopen(saved.c_str(), "wb");
  std::fwrite(kSaved.data(), 1, kSaved.size(), file);
  std::fclose(file);
  std::rename(saved.c_str(), (dir + "/MAIL.TXT").c_str());
}

// An edit of the same size whose modification time is put back: only the
// change time tells.
const std::string kEdited = "DW;FOO;y\rhello\r--\r/ES\r";
void EditKeepingTheTime() {
  const std::string path = *scratch_for_hooks + "/MAIL.TXT";
  struct stat before;
  const int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0 || fstat(fd, &before) != 0 ||
      pwrite(fd, kEdited.data(), kEdited.size(), 0) != static_cast<ssize_t>(kEdited.size())) {
    std::abort();
  }
  const timespec times[2] = {before.st_atim, before.st_mtim};
  if (futimens(fd, times) != 0) std::abort();
  close(fd);
}

// A link planted where the work file is about to be made.
void PlantLink() {
  const std::string dir = *scratch_for_hooks;
  if (symlink((dir + "/victim").c_str(), (dir + "/MAIL.tmp").c_str()) != 0) std::abort();
}

// What another program does at the worst moment is never lost: a save
// between the open and the lock is what the run reads (the name is
// checked again under the lock); one just before the exchange is put
// back (the displaced file is checked to be the one read), and the work
// file goes, the message file being as that save left it; a link planted
// just before the work file is made is not followed. Each refusal says
// what changed.
TEST(PosixFaultTest, WhatAnotherProgramDoesAtTheWorstMomentIsKept) {
  const std::string kSavedSigned = CrLf({"DW;FOO;saved", "by another", "S1", "/ES"});
  struct Case {
    const char* name;
    Call call;
    int skip;
    void (*before)();
    int status;
    std::string message_file;
    std::string_view cause;  // a sentence about the message file, or empty
  } cases[] = {
      // korva.cfg is locked first.
      {"a save between the open and the lock", Call::kLock, 1, SaveByRename, 0, kSavedSigned, ""},
      {"a save just before the exchange", Call::kExchange, 0, SaveByRename, 2, kSaved,
       "Another program saved %1$s anew during the run; it is safe to run again."},
      {"a link planted before the work file is made", Call::kOpen, 0, PlantLink, 2, kOld, ""},
      // Between the first look at the target and the last, at the mode.
      {"a same-size edit with its time put back", Call::kChmod, 0, EditKeepingTheTime, 2, kEdited,
       "Another program changed %1$s during the run (its time of change went from %2$s to %3$s); it is safe to run again."},
  };
  for (const Case& c : cases) {
    HookedDir at;
    ScratchDir& dir = at.dir;
    dir.Put("victim", "victim");
    Fault fault;
    fault.call = c.call;
    fault.before = c.before;
    fault.skip = c.skip;
    std::string shown;
    EXPECT_EQ(RunWithFault(dir, fault, &shown), c.status) << c.name << "\n" << shown;
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), c.message_file) << c.name;
    EXPECT_EQ(dir.Bytes("victim"), "victim") << c.name;
    // The link planted is not this run's: it stays.
    const bool planted = c.call == Call::kOpen;
    EXPECT_EQ(dir.Names(), planted ? std::vector<std::string>({"MAIL.TXT", "MAIL.tmp", "korva.cfg", "victim"})
                                   : std::vector<std::string>({"MAIL.TXT", "korva.cfg", "victim"}))
        << c.name;
    if (!c.cause.empty()) {
      EXPECT_TRUE(Says(shown, c.cause, {dir / "MAIL.TXT"})) << c.name << "\n" << shown;
    }
  }
}

// A name saved over again between every open and its lock is left after
// a few tries: 70, the last save kept, and the line says the file kept
// being replaced.
TEST(PosixFaultTest, AFileReplacedAtEveryOpenIsLeft) {
  HookedDir at;
  ScratchDir& dir = at.dir;
  Fault fault;
  fault.call = Call::kLock;
  fault.skip = 1;  // korva.cfg's lock first
  fault.before = SaveByRename;
  fault.again = true;
  std::string shown;
  EXPECT_EQ(RunWithFault(dir, fault, &shown), 2) << shown;
  const std::string line = "korva98: " + dir / "MAIL.TXT" + ": " +
                           ErrorLineText(err::kWriteProtected, EnglishTexts()) + ": " +
                           std::string("This file was replaced by another file each time it was opened.") + "\n";
  EXPECT_NE(shown.find(line), std::string::npos) << shown;
  EXPECT_EQ(dir.Bytes("MAIL.TXT"), kSaved);
  EXPECT_EQ(dir.Names(), std::vector<std::string>({"MAIL.TXT", "korva.cfg"}));
}

// The message file's directory renamed and another put in its place once
// korva.cfg is read: the run goes on in the directory it read korva.cfg
// from, and the new directory's files stay as they are.
void SwapDirectory() {
  const std::string dir = *scratch_for_hooks;
  if (rename((dir + "/D").c_str(), (dir + "/D.old").c_str()) != 0) std::abort();
  if (mkdir((dir + "/D").c_str(), 0755) != 0) std::abort();
  for (const char* name : {"korva.cfg", "MAIL.TXT"}) {
    const std::string text = std::string("other ") + name + "\r\n";
    FILE* file = std::fopen((dir + "/D/" + name).c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
}

TEST(PosixFaultTest, ASwappedDirectoryDoesNotMixTwoDirectoriesFiles) {
  ScratchDir dir;
  std::string path = dir / "";
  path.pop_back();
  scratch_for_hooks = &path;
  dir.MakeDir("D");
  dir.Put("D/korva.cfg", kConfig);
  dir.Put("D/MAIL.TXT", kOld);
  Fault fault;
  fault.call = Call::kLock;  // korva.cfg's
  fault.before = SwapDirectory;
  std::string shown;
  EXPECT_EQ(RunWithFault(dir, fault, &shown, "D/MAIL.TXT"), 0) << shown;
  EXPECT_EQ(dir.Bytes("D.old/MAIL.TXT"), kNew);
  EXPECT_EQ(dir.Bytes("D/MAIL.TXT"), "other MAIL.TXT\r\n");
  EXPECT_EQ(dir.Names("D"), std::vector<std::string>({"MAIL.TXT", "korva.cfg"}));
  EXPECT_EQ(dir.Names("D.old"), std::vector<std::string>({"MAIL.TXT", "korva.cfg"}));
}

// Giving the work file the message file's owner, before anything is
// written: a failure is reported, and "not permitted" stops the run with
// 75 naming the owner, the message file, its owner and mode untouched.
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
      {"not permitted", {Call::kChown, EPERM}, 2, kOld, 06755, nobody},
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
    if (c.fault.error == EIO) {
      EXPECT_NE(shown.find(ErrorMessage(err::kDeviceIo)), std::string::npos) << c.name;
    }
    if (c.fault.error == EPERM) {
      EXPECT_NE(shown.find(ErrorMessage(err::kPathAccess)), std::string::npos) << c.name;
      EXPECT_NE(shown.find(Sentence("%1$s belongs to %2$s: let its owner run this, or sign a copy.",
                                    {dir / "MAIL.TXT", "nobody"})),
                std::string::npos)
          << c.name << "\n" << shown;
    }
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), c.message_file) << c.name;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"MAIL.TXT", "korva.cfg"})) << c.name;
    struct stat info;
    ASSERT_EQ(stat((dir / "MAIL.TXT").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.mode_after) << c.name;
    EXPECT_EQ(info.st_uid, c.owner_after) << c.name;
  }
}

// Hooks for the cases below, acting in scratch_for_hooks.
void Kill() { raise(SIGKILL); }

const std::string kAdded = "DW;BAR;added\r/ES\r";
// A writer that takes no lock appends a message.
void AppendMessage() {
  const int fd = open((*scratch_for_hooks + "/MAIL.TXT").c_str(), O_WRONLY | O_APPEND);
  if (fd < 0 || write(fd, kAdded.data(), kAdded.size()) != static_cast<ssize_t>(kAdded.size())) {
    std::abort();
  }
  close(fd);
}

// Saves by rename, "saved 1" the first time, "saved 2" the next.
std::string NumberedSave(int n) { return "DW;FOO;saved " + std::to_string(n) + "\r--\r/ES\r"; }
void SaveNumbered() {
  const std::string dir = *scratch_for_hooks;
  const std::string text = NumberedSave(++saves_made);
  FILE* file = std::fopen((dir + "/saved").c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  std::rename((dir + "/saved").c_str(), (dir + "/MAIL.TXT").c_str());
}


const std::vector<std::string> kJustTheTwo = {"MAIL.TXT", "korva.cfg"};
const std::vector<std::string> kWithWorkFile = {"MAIL.TXT", "MAIL.tmp", "korva.cfg"};

// A run that ends with the message file as it was leaves nothing, and
// the next run signs the file; a work file stays only where it holds what
// exists nowhere else, and then the line says what stands under each name
// and the next run leaves both alone.
TEST(PosixFaultTest, NothingAFailedRunLeavesStopsTheNextRun) {
  struct Case {
    std::string name;
    Fault fault;
    std::string_view cause;        // a sentence about the message file (and the work file)
    bool about_both;
    std::string message_file;      // afterwards
    std::string work_file;         // afterwards, "<missing>" when gone
    int next_status;
  };
  const std::string kMissing = "<missing>";
  const std::vector<Case> cases = {
      {"a writer appends before the exchange",
       {.call = Call::kChmod, .before = AppendMessage}, "Another program changed %1$s during the run (from %2$s bytes to %3$s bytes); it is safe to run again.", false, kOld + kAdded,
       kMissing, 0},
      {"a save by rename just before the exchange is put back",
       {.call = Call::kExchange, .before = SaveNumbered}, "Another program saved %1$s anew during the run; it is safe to run again.", false, NumberedSave(1),
       kMissing, 0},
      {"the exchange fails", {.call = Call::kExchange, .error = EIO}, "", false, kOld, kMissing, 0},
      {"the put-back fails",
       {.call = Call::kExchange, .error = EIO, .before = SaveNumbered, .fail_from = 1},
       "%1$s holds the result of this run, and %2$s what another program saved during the run: compare the two.", true, kNew, NumberedSave(1), 2},
      {"a second save during the put-back",
       {.call = Call::kExchange, .before = SaveNumbered, .again = true},
       "Both %1$s and %2$s hold what another program saved during the run: compare them without removing either.", true, NumberedSave(1), NumberedSave(2), 2},
  };
  for (const Case& c : cases) {
    HookedDir at;
    std::string shown;
    EXPECT_EQ(RunWithFault(at.dir, c.fault, &shown), 2) << c.name << "\n" << shown;
    if (!c.cause.empty()) {
      EXPECT_TRUE(c.about_both ? Says(shown, c.cause, {at.message_file, at.work_file})
                               : Says(shown, c.cause, {at.message_file}))
          << c.name << "\n" << shown;
    }
    EXPECT_EQ(at.dir.Bytes("MAIL.TXT"), c.message_file) << c.name;
    EXPECT_EQ(at.dir.Bytes("MAIL.tmp"), c.work_file) << c.name;
    EXPECT_EQ(at.Names(), c.work_file == kMissing ? kJustTheTwo : kWithWorkFile) << c.name;
    // No text suggests removing what is not this run's.
    EXPECT_EQ(shown.find(LeftOverWorkFileDetail()), std::string::npos) << c.name;
    const std::string before_next = at.dir.Bytes("MAIL.tmp");
    EXPECT_EQ(RunWithFault(at.dir, Fault(), &shown), c.next_status) << c.name << "\n" << shown;
    if (c.next_status == 0) {
      EXPECT_NE(at.dir.Bytes("MAIL.TXT").find("S1\r\n"), std::string::npos) << c.name;
      EXPECT_EQ(at.Names(), kJustTheTwo) << c.name;
    } else {
      EXPECT_EQ(at.dir.Bytes("MAIL.tmp"), before_next) << c.name;
      EXPECT_EQ(at.dir.Bytes("MAIL.TXT"), c.message_file) << c.name;
    }
  }
}

// Runs korva98 on `dir`/MAIL.TXT in a child process with `fault`
// injected, its hook killing it; true when it died of SIGKILL.
bool KilledByFault(const ScratchDir& dir, const Fault& fault) {
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
    const std::string message_file = dir / "MAIL.TXT";
    const char* argv[] = {"korva98", "20", message_file.c_str()};
    PosixHost host(3, argv, "ANSI_X3.4-1968", FaultyCalls());
    injected = fault;
    calls_seen = 0;
    after_calls_seen = 0;
    (void)RunKorva98(host);
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return false;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// A run killed at each point of its work: the mark it wrote into its
// dot-lock before its work file had a name lets the next run tell what
// it left, remove what holds nothing of anyone's, and keep the rest.
TEST(PosixFaultTest, AKilledRunsLeftoversAreRecognised) {
  const std::string kSavedSigned = CrLf({"DW;FOO;saved 1", "S1", "/ES"});
  const std::string kAny = "<any>";
  const std::string kMissing = "<missing>";
  struct Case {
    std::string name;
    Fault fault;
    std::string message_file;  // after the kill
    std::string work_file;     // after the kill: kAny, kMissing or the bytes
    int next_status;
    std::string_view note;     // what the next run says, about the work file and the lock
    std::string signed_file;   // the message file after the next run
  };
  const std::vector<Case> cases = {
      {"after the dot-lock, before the work file is named",
       {.call = Call::kLink, .before = Kill}, kOld, kMissing, 0, "", kNew},
      {"while the work file is written",
       {.call = Call::kWrite, .before = Kill}, kOld, kAny, 0, "Removed the work file %1$s and the lock file %2$s left by a run (process %4$s) killed at %3$s.", kNew},
      {"after the work file is synced",
       {.call = Call::kChmod, .before = Kill}, kOld, kNew, 0, "Removed the work file %1$s and the lock file %2$s left by a run (process %4$s) killed at %3$s.", kNew},
      {"between the exchange and the check of the displaced file",
       {.after_call = Call::kExchange, .after = Kill}, kNew, kOld, 0,
       "A run (process %4$s) killed at %3$s had done its replace, so the old text it left, %1$s, and the lock file %2$s were removed.", kNew},
      {"right after putting back a save made during the run",
       {.call = Call::kExchange, .before = SaveNumbered, .after_call = Call::kExchange,
        .after = Kill, .after_skip = 1},
       NumberedSave(1), kNew, 0, "Removed the work file %1$s and the lock file %2$s left by a run (process %4$s) killed at %3$s.", kSavedSigned},
      {"after the displaced file is removed",
       {.after_call = Call::kUnlink, .after = Kill}, kNew, kMissing, 0, "", kNew},
      {"after a plain rename",
       {.call = Call::kExchange, .error = EINVAL, .after_call = Call::kRename, .after = Kill}, kNew,
       kMissing, 0, "", kNew},
      // Between the exchange and its check, with a save made during the
      // run displaced: that save is no one's to remove.
      {"before the check of a displaced save",
       {.call = Call::kExchange, .before = SaveNumbered, .after_call = Call::kExchange,
        .after = Kill},
       kNew, NumberedSave(1), 2, "", kNew},
      // Without unnamed files there is no mark: the work file is someone's.
      {"unmarked, while the work file is written",
       {.call = Call::kWrite, .before = Kill, .no_unnamed_files = true}, kOld, kAny, 2, "", kOld},
      // A mark that could not be written: the same.
      {"the mark not written, while the work file is written",
       {.call = Call::kMarkWrite, .error = EIO, .after_call = Call::kWrite, .after = Kill}, kOld,
       kAny, 2, "", kOld},
  };
  for (const Case& c : cases) {
    HookedDir at;
    ASSERT_TRUE(KilledByFault(at.dir, c.fault)) << c.name;
    EXPECT_EQ(at.dir.Bytes("MAIL.TXT"), c.message_file) << c.name;
    if (c.work_file == kAny) {
      EXPECT_TRUE(at.dir.Has("MAIL.tmp")) << c.name;
    } else {
      EXPECT_EQ(at.dir.Bytes("MAIL.tmp"), c.work_file) << c.name;
    }
    ASSERT_TRUE(at.dir.Has("MAIL.TXT.lock")) << c.name;
    const std::string left = at.dir.Bytes("MAIL.tmp");
    std::string shown;
    EXPECT_EQ(RunWithFault(at.dir, Fault(), &shown), c.next_status) << c.name << "\n" << shown;
    EXPECT_EQ(at.dir.Bytes("MAIL.TXT"), c.signed_file) << c.name;
    if (!c.note.empty()) {
      EXPECT_TRUE(Says(shown, c.note, {at.work_file, at.lock})) << c.name << "\n" << shown;
    }
    for (std::string_view removed : {"Removed the work file %1$s and the lock file %2$s left by a run (process %4$s) killed at %3$s.", "A run (process %4$s) killed at %3$s had done its replace, so the old text it left, %1$s, and the lock file %2$s were removed."}) {
      if (removed != c.note) {
        EXPECT_FALSE(Says(shown, removed, {})) << c.name << "\n" << shown;
      }
    }
    if (c.next_status == 0) {
      EXPECT_EQ(at.Names(), kJustTheTwo) << c.name;
      continue;
    }
    // Refused with 58, the file left untouched, and the line never
    // suggests removing it.
    EXPECT_TRUE(shown.find(ErrorMessage(err::kFileExists)) != std::string::npos) << c.name << shown;
    EXPECT_EQ(at.dir.Bytes("MAIL.tmp"), left) << c.name;
    EXPECT_EQ(shown.find(LeftOverWorkFileDetail()), std::string::npos) << c.name;
    // An unmarked file is someone's; a save displaced by the killed run
    // is another program's.
    EXPECT_TRUE(c.work_file == kAny
                    ? Says(shown, "%1$s was not made by this run, so it was left as it is: compare it with %2$s to see whether it is needed.", {at.work_file, at.message_file})
                    : Says(shown, "%1$s holds the result of a run (process %4$s) killed at %3$s, and %2$s what another program saved during that run: compare the two.", {at.message_file, at.work_file}))
        << c.name << "\n" << shown;
  }
}

// A run killed while it clears what a killed run left: its own lock
// carries that run's mark from the start, so the run after it still
// recognises the work file and signs the file.
TEST(PosixFaultTest, AKillWhileClearingAKilledRunsFilesPassesTheMarkOn) {
  HookedDir at;
  ASSERT_TRUE(KilledByFault(at.dir, {.call = Call::kChmod, .before = Kill}));
  ASSERT_TRUE(at.dir.Has("MAIL.tmp"));
  // The stale lock's removal is the dot-lock's; the next unlink would
  // remove the killed run's work file.
  ASSERT_TRUE(KilledByFault(at.dir, {.call = Call::kUnlink, .before = Kill}));
  ASSERT_TRUE(at.dir.Has("MAIL.tmp"));
  ASSERT_TRUE(at.dir.Has("MAIL.TXT.lock"));
  std::string shown;
  EXPECT_EQ(RunWithFault(at.dir, Fault(), &shown), 0) << shown;
  EXPECT_TRUE(Says(shown, "Removed the work file %1$s and the lock file %2$s left by a run (process %4$s) killed at %3$s.", {at.work_file, at.lock}))
      << shown;
  EXPECT_EQ(at.dir.Bytes("MAIL.TXT"), kNew);
  EXPECT_EQ(at.Names(), kJustTheTwo);
}

// A run killed at any step from finding a killed run's stale lock to
// clearing its work file: the lock is taken over in place, never removed
// and made anew, so its name always holds that run's mark, and the run
// after still recognises the work file and signs the file.
TEST(PosixFaultTest, AKillAtAnyStepOfTakingOverAStaleLockPassesTheMarkOn) {
  for (Call call : {Call::kOpen, Call::kWrite, Call::kMarkWrite, Call::kLock, Call::kLink,
                    Call::kUnlink}) {
    for (int skip = 0; skip < 4; ++skip) {
      const std::string name =
          "call " + std::to_string(static_cast<int>(call)) + ", after " + std::to_string(skip);
      HookedDir at;
      ASSERT_TRUE(KilledByFault(at.dir, {.call = Call::kChmod, .before = Kill}));
      ASSERT_TRUE(at.dir.Has("MAIL.tmp") && at.dir.Has("MAIL.TXT.lock"));
      // Not killed when the run makes fewer such calls: it then signs.
      (void)KilledByFault(at.dir, {.call = call, .dot_lock = true, .before = Kill, .skip = skip});
      std::string shown;
      EXPECT_EQ(RunWithFault(at.dir, Fault(), &shown), 0) << name << "\n" << shown;
      EXPECT_EQ(at.dir.Bytes("MAIL.TXT"), kNew) << name;
      EXPECT_EQ(at.Names(), kJustTheTwo) << name;
    }
  }
}

// The write that takes a stale lock over failing (and every write of a
// mark after it): the lock is removed and made anew instead, the killed
// run's work file still recognised, and the file signed.
TEST(PosixFaultTest, ATakeOverThatCannotBeWrittenMakesTheLockAnew) {
  for (int error : {EIO, ENOSPC, EDQUOT}) {
    HookedDir at;
    ASSERT_TRUE(KilledByFault(at.dir, {.call = Call::kChmod, .before = Kill}));
    ASSERT_TRUE(at.dir.Has("MAIL.tmp") && at.dir.Has("MAIL.TXT.lock"));
    std::string shown;
    EXPECT_EQ(RunWithFault(at.dir, {.call = Call::kMarkWrite, .error = error, .fail_from = 0}, &shown), 0)
        << error << "\n" << shown;
    EXPECT_TRUE(Says(shown,
                     "Removed the work file %1$s and the lock file %2$s left by a run (process "
                     "%4$s) killed at %3$s.",
                     {at.work_file, at.lock}))
        << shown;
    EXPECT_EQ(at.dir.Bytes("MAIL.TXT"), kNew) << error;
    EXPECT_EQ(at.Names(), kJustTheTwo) << error;
  }
}

// Every call of the seam failing from each of its first calls on, with
// each kind of error: the message file is the old or the new text, and
// what the run leaves never stops the next run, but where removing it is
// what failed.
TEST(PosixFaultTest, NoFailureAnywhereLeavesWhatStopsTheNextRun) {
  const Call calls[] = {Call::kOpen,  Call::kUnlink,    Call::kWrite,     Call::kFileSync,
                        Call::kDirectorySync, Call::kClose, Call::kLock, Call::kChmod,
                        Call::kRename, Call::kExchange, Call::kWriteback, Call::kLink,
                        Call::kSetAttribute, Call::kMarkWrite};
  for (Call call : calls) {
    for (int error : {EIO, ENOSPC, ENOMEM, EROFS, EACCES}) {
      for (int from = 0; from < 4; ++from) {
        const std::string name = "call " + std::to_string(static_cast<int>(call)) + ", errno " +
                                 std::to_string(error) + ", from call " + std::to_string(from);
        HookedDir at;
        std::string shown;
        const int status = RunWithFault(
            at.dir, {.call = call, .error = error, .dot_lock = true, .fail_from = from}, &shown);
        EXPECT_TRUE(status == 0 || status == 2) << name;
        const std::string left = at.dir.Bytes("MAIL.TXT");
        ASSERT_TRUE(left == kOld || left == kNew) << name << "\n" << shown;
        if (call == Call::kUnlink) {
          // What could not be removed stays, and the line says so; the
          // test removes it as the user would.
          if (at.dir.Has("MAIL.TXT.lock")) {
            EXPECT_TRUE(Says(shown, "The lock file %1$s of this run could not be removed: remove it by hand.", {})) << name << shown;
            ASSERT_EQ(unlink(at.lock.c_str()), 0);
          }
          if (at.dir.Has("MAIL.tmp")) {
            ASSERT_EQ(unlink(at.work_file.c_str()), 0);
          }
        }
        EXPECT_EQ(at.Names(), kJustTheTwo) << name << "\n" << shown;
        EXPECT_EQ(RunWithFault(at.dir, Fault(), &shown), 0) << name << "\n" << shown;
        EXPECT_EQ(at.dir.Bytes("MAIL.TXT"), kNew) << name;
        EXPECT_EQ(at.Names(), kJustTheTwo) << name;
      }
    }
  }
}

// Removing what a killed run left can fail too: the error is reported,
// and both files stay as they were.
TEST(PosixFaultTest, AKilledRunsWorkFileThatCannotBeRemovedIsReported) {
  HookedDir at;
  ASSERT_TRUE(KilledByFault(at.dir, {.call = Call::kChmod, .before = Kill}));
  ASSERT_EQ(at.dir.Bytes("MAIL.tmp"), kNew);
  std::string shown;
  // The stale lock's removal passes; the work file's fails.
  EXPECT_EQ(RunWithFault(at.dir, {.call = Call::kUnlink, .error = EIO}, &shown), 2) << shown;
  EXPECT_NE(shown.find(ErrorMessage(err::kDeviceIo)), std::string::npos) << shown;
  EXPECT_EQ(at.dir.Bytes("MAIL.TXT"), kOld);
  EXPECT_EQ(at.dir.Bytes("MAIL.tmp"), kNew);
  EXPECT_FALSE(at.dir.Has("MAIL.TXT.lock"));
}

// A mark that cannot be written does not stop a run: it only leaves a
// later kill's work file unrecognised.
TEST(PosixFaultTest, AMarkThatCannotBeWrittenDoesNotStopTheRun) {
  HookedDir at;
  std::string shown;
  EXPECT_EQ(RunWithFault(at.dir, {.call = Call::kMarkWrite, .error = ENOSPC}, &shown), 0) << shown;
  EXPECT_EQ(at.dir.Bytes("MAIL.TXT"), kNew);
  EXPECT_EQ(at.Names(), kJustTheTwo);
}

// A dot-lock holding `pid` and the mark of the file `work` for the
// message file `message`, as a run writes it.
void PutMarkedLock(const HookedDir& at, pid_t pid, int version_shift) {
  const int work = open(at.work_file.c_str(), O_RDONLY);
  ASSERT_GE(work, 0);
  struct stat work_info, message_info;
  ASSERT_EQ(fstat(work, &work_info), 0);
  ASSERT_EQ(stat(at.message_file.c_str(), &message_info), 0);
  std::optional<RunMark> mark = MarkFor(work, work_info, message_info);
  close(work);
  if (!mark) GTEST_SKIP() << "this file system keeps no inode version";
  mark->work_version.nanoseconds += version_shift;
  at.dir.Put("MAIL.TXT.lock", std::to_string(pid) + "\n" + MarkLine(*mark));
}

// The mark is trusted only in a stale lock, and only for the very inode:
// a live run's marked work file is that run's (70), and a file made at
// the same inode number after the marked one was freed is the user's
// (58); both stay as they are.
TEST(PosixFaultTest, AMarkIsTrustedOnlyWhereItHolds) {
  {
    HookedDir at;
    at.dir.Put("MAIL.tmp", "a live run's work\n");
    PutMarkedLock(at, getpid(), 0);
    if (::testing::Test::IsSkipped()) return;
    const std::string lock = at.dir.Bytes("MAIL.TXT.lock");
    std::string shown;
    EXPECT_EQ(RunWithFault(at.dir, Fault(), &shown), 2) << shown;
    EXPECT_NE(shown.find(ErrorMessage(err::kWriteProtected)), std::string::npos) << shown;
    EXPECT_EQ(at.dir.Bytes("MAIL.tmp"), "a live run's work\n");
    EXPECT_EQ(at.dir.Bytes("MAIL.TXT.lock"), lock);
    EXPECT_EQ(at.dir.Bytes("MAIL.TXT"), kOld);
  }
  {
    HookedDir at;
    at.dir.Put("MAIL.tmp", "the user's own\n");
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    // The same device and inode, another birth.
    PutMarkedLock(at, gone, 1);
    std::string shown;
    EXPECT_EQ(RunWithFault(at.dir, Fault(), &shown), 2) << shown;
    EXPECT_NE(shown.find(ErrorMessage(err::kFileExists)), std::string::npos) << shown;
    EXPECT_TRUE(Says(shown, "%1$s was not made by this run, so it was left as it is: compare it with %2$s to see whether it is needed.", {at.work_file, at.message_file}))
        << shown;
    EXPECT_EQ(at.dir.Bytes("MAIL.tmp"), "the user's own\n");
    EXPECT_EQ(at.dir.Bytes("MAIL.TXT"), kOld);
  }
}

// The work file moved away during the run and another file put at its
// name: that file never replaces the message file (70), and both stay.
void MoveWorkFileAndPlantAnother() {
  const std::string dir = *scratch_for_hooks;
  if (rename((dir + "/MAIL.tmp").c_str(), (dir + "/moved").c_str()) != 0) std::abort();
  FILE* file = std::fopen((dir + "/MAIL.tmp").c_str(), "wb");
  std::fputs("a 15-byte file\n", file);
  std::fclose(file);
}

// A file planted at the work file's name just before it is created by
// name is someone's.
void PlantFile() {
  FILE* file = std::fopen((*scratch_for_hooks + "/MAIL.tmp").c_str(), "wb");
  std::fputs("planted\n", file);
  std::fclose(file);
}

TEST(PosixFaultTest, OnlyThisRunsWorkFileEverReplaces) {
  {
    HookedDir at;
    std::string shown;
    EXPECT_EQ(RunWithFault(at.dir, {.call = Call::kChmod, .before = MoveWorkFileAndPlantAnother},
                           &shown),
              2)
        << shown;
    EXPECT_NE(shown.find(ErrorMessage(err::kWriteProtected)), std::string::npos) << shown;
    EXPECT_TRUE(Says(shown, "Another program moved or replaced the work file %1$s during the run, so nothing was replaced.", {at.work_file})) << shown;
    EXPECT_EQ(at.dir.Bytes("MAIL.TXT"), kOld);
    EXPECT_EQ(at.dir.Bytes("MAIL.tmp"), "a 15-byte file\n");
    EXPECT_FALSE(at.dir.Has("MAIL.TXT.lock"));
  }
  {
    HookedDir at;
    std::string shown;
    EXPECT_EQ(RunWithFault(at.dir, {.call = Call::kOpen, .before = PlantFile, .no_unnamed_files = true},
                           &shown),
              2)
        << shown;
    EXPECT_NE(shown.find(ErrorMessage(err::kFileExists)), std::string::npos) << shown;
    EXPECT_EQ(at.dir.Bytes("MAIL.tmp"), "planted\n");
    EXPECT_EQ(at.dir.Bytes("MAIL.TXT"), kOld);
    EXPECT_EQ(at.Names(), kWithWorkFile);
  }
}

// Through the exchange the message file stays locked against flock and
// fcntl writers: what such a writer appends waits for the run.
bool writers_kept_out = false;
void TryWriterLocks() {
  const int fd = open((*scratch_for_hooks + "/MAIL.TXT").c_str(), O_RDWR);
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  writers_kept_out = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK &&
                     fcntl(fd, F_SETLK, &range) != 0 && (errno == EAGAIN || errno == EACCES);
  close(fd);
}

TEST(PosixFaultTest, WritersStayLockedOutThroughTheExchange) {
  HookedDir at;
  writers_kept_out = false;
  std::string shown;
  EXPECT_EQ(RunWithFault(at.dir, {.call = Call::kExchange, .before = TryWriterLocks}, &shown), 0)
      << shown;
  EXPECT_TRUE(writers_kept_out);
  EXPECT_EQ(at.dir.Bytes("MAIL.TXT"), kNew);
}

// A completed run that cannot remove its dot-lock says so; the message
// file is done, so it still ends with 0.
TEST(PosixFaultTest, ADotLockThatCannotBeRemovedIsNoted) {
  HookedDir at;
  std::string shown;
  // The first unlink removes the displaced old text, the second would
  // remove the dot-lock.
  EXPECT_EQ(RunWithFault(at.dir, {.call = Call::kUnlink, .error = EIO, .dot_lock = true, .fail_from = 1},
                         &shown),
            0)
      << shown;
  EXPECT_EQ(at.dir.Bytes("MAIL.TXT"), kNew);
  EXPECT_TRUE(at.dir.Has("MAIL.TXT.lock"));
  EXPECT_TRUE(Says(shown, "The lock file %1$s of this run could not be removed: remove it by hand.", {"MAIL.TXT.lock"})) << shown;
}

}  // namespace
}  // namespace korva::testing
