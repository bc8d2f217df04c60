// Whole runs on the POSIX host with one system call made to fail: each
// failure is reported with its error number, and the message file is
// always whole. A write whose error is ignored, a skipped fsync of the
// file or of the directory, or a wrong errno mapping fails a case here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/korva98.h"
#include "platform/posix_calls.h"
#include "platform/posix_host.h"
#include "tests/posix_tool_process.h"
#include "tests/scratch_dir.h"
#include "tests/test_support.h"
#include "text/fatal_error.h"
#include "text/messages.h"
#include "text/sentence.h"
#include "text/text_line.h"

namespace korva::testing {
namespace {
namespace msg = messages::blocking;

enum class Call { kNone, kOpen, kUnlink, kWrite, kFileSync, kDirectorySync, kClose, kLock, kChown, kChmod, kRename, kExchange, kWriteback, kLink, kSetAttribute };

struct Fault {
  Call call = Call::kNone;
  int error = 0;
  Call also = Call::kNone;  // a second call that fails the same way
  // Whether the calls on the dot-lock fail too; by default they pass, so
  // that the fault reaches the work file.
  bool dot_lock = false;
  // Something another program does just before the first call `call`
  // (which then does not fail).
  void (*before)() = nullptr;
  int skip = 0;  // calls `call` let pass before `before` acts
  int also_error = 0;  // when set, the errno `also` fails with instead
  bool again = false;  // `before` acts before every call `call` from the chosen one on
};

Fault injected;  // what the calls below obey
int calls_seen = 0;  // of `injected.call`, while `before` waits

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
  if (injected.before || injected.skip < 0) {
    // Once, at the chosen call; the calls themselves never fail.
    if (injected.before && injected.call == call && calls_seen++ >= injected.skip) {
      if (injected.again) {
        injected.before();
      } else {
        injected.skip = -1;
        std::exchange(injected.before, nullptr)();
      }
    }
    return false;
  }
  const bool second = injected.call != call && injected.also_error != 0;
  errno = second ? injected.also_error : injected.error;
  return true;
}

int OpenAt(int directory, const char* name, int flags, mode_t mode) {
  // Both the dot-lock and the work file may be made without a name first:
  // the dot-lock is readable by all (0644), the work file by its user only.
  const bool dot_lock = std::string_view(name).ends_with(".lock") ||
                        ((flags & O_TMPFILE) == O_TMPFILE && (mode & 0044) != 0);
  return Hit(Call::kOpen, dot_lock) ? -1 : ::openat(directory, name, flags, mode);
}
int UnlinkAt(int directory, const char* name, int flags) {
  return Hit(Call::kUnlink) ? -1 : ::unlinkat(directory, name, flags);
}
ssize_t Write(int fd, const void* data, size_t size) {
  return Hit(Call::kWrite, IsDotLock(fd)) ? -1 : ::write(fd, data, size);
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
  return Hit(Call::kRename) ? -1 : ::renameat(from_dir, from, to_dir, to);
}
int Exchange(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  return Hit(Call::kExchange) ? -1 : ::renameat2(from_dir, from, to_dir, to, flags);
}

int Link(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  return Hit(Call::kLink, std::string_view(to).ends_with(".lock")) ? -1
                                                                   : ::linkat(from_dir, from, to_dir, to, flags);
}
int SetAttribute(int fd, const char* name, const void* value, size_t size, int flags) {
  return Hit(Call::kSetAttribute) ? -1 : ::fsetxattr(fd, name, value, size, flags);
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
  calls.fsetxattr = SetAttribute;
  return calls;
}

// Runs korva98 in this process on `dir`/MAIL.TXT with `fault` injected;
// returns the exit status and what it showed.
int RunWithFault(const ScratchDir& dir, Fault fault, std::string* shown,
                 const std::string& relative = "MAIL.TXT") {
  const std::string message_file = dir / relative;
  const char* argv[] = {"korva98", "20", message_file.c_str()};
  PosixHost host(3, argv, "ANSI_X3.4-1968", FaultyCalls());  // standard error in Shift-JIS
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
  calls_seen = 0;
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
  std::string subject = UpperCase(dir / "MAIL.TXT");
  if (c.about == About::kWorkFile) subject = UpperCase(dir / "") + "MAIL.tmp";
  if (c.about == About::kDirectory) subject = dir.path();
  return "korva98: " + subject + ": " + ErrorMessage(c.code) + ": " + InDir(dir, c.cause) + "\n";
}

// Before the replace step a failure removes the work file; from it on
// the complete work file stays beside the message file. No failure
// leaves a dot-lock.
TEST(PosixFaultTest, EveryFailedCallIsReportedAndTheMessageFileStaysWhole) {
  const std::string kMissing = "<missing>";
  const std::string kReadOnlyReplacing(msg::kReadOnlyFileSystemReplacing.sjis);
  const std::string kMountPoint(msg::kMountPoint.sjis);
  const std::vector<FaultCase> cases = {
      // A directory the user may not write in is what the line is about.
      {"dot-lock: not permitted", {Call::kOpen, EACCES, Call::kNone, true}, err::kPathAccess, kOld, kMissing,
       Sentence(msg::kNoRightToCreate.sjis, {"MAIL.TXT.lock"}), About::kDirectory},
      {"dot-lock: read-only file system", {Call::kOpen, EROFS, Call::kNone, true}, err::kWriteProtected, kOld, kMissing,
       Sentence(msg::kReadOnlyFileSystemCreating.sjis, {"@/MAIL.TXT.lock"})},
      {"dot-lock: disk full", {Call::kWrite, ENOSPC, Call::kNone, true}, err::kDiskFull, kOld, kMissing},
      // Taken each time, and gone each time it is looked at.
      {"dot-lock: a lock that comes and goes", {Call::kLink, EEXIST, Call::kNone, true}, err::kWriteProtected, kOld, kMissing,
       Sentence(msg::kDotLockComingAndGoing.sjis, {"@/MAIL.TXT.lock"})},
      {"create: not permitted", {Call::kOpen, EACCES}, err::kPathAccess, kOld, kMissing,
       Sentence(msg::kNoRightToCreate.sjis, {"MAIL.tmp"}), About::kDirectory},
      {"create: read-only file system", {Call::kOpen, EROFS}, err::kWriteProtected, kOld, kMissing,
       Sentence(msg::kReadOnlyFileSystemCreating.sjis, {"@/MAIL.tmp"}), About::kWorkFile},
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
      {"fchmod: I/O error", {Call::kChmod, EIO}, err::kDeviceIo, kOld, kNew},
      {"exchange: other file system", {Call::kExchange, EXDEV}, err::kIllegalArgument, kOld, kNew},
      {"exchange: not permitted", {Call::kExchange, EACCES}, err::kPathAccess, kOld, kNew},
      {"exchange: read-only file system", {Call::kExchange, EROFS}, err::kWriteProtected, kOld, kNew, kReadOnlyReplacing},
      // A message file bind-mounted there cannot be renamed over.
      {"exchange: a mount point", {Call::kExchange, EBUSY}, err::kWriteProtected, kOld, kNew, kMountPoint},
      {"no exchange, rename: other file system", {Call::kExchange, EINVAL, Call::kRename}, err::kIllegalArgument, kOld, kNew},
      {"no exchange, rename: read-only file system", {Call::kExchange, EROFS, Call::kRename}, err::kWriteProtected, kOld, kNew, kReadOnlyReplacing},
      {"no exchange, rename refused: read-only file system",
       {.call = Call::kExchange, .error = EINVAL, .also = Call::kRename, .also_error = EROFS},
       err::kWriteProtected, kOld, kNew, kReadOnlyReplacing},
      {"no exchange, rename refused: a mount point",
       {.call = Call::kExchange, .error = EINVAL, .also = Call::kRename, .also_error = EBUSY},
       err::kWriteProtected, kOld, kNew, kMountPoint},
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
    // Once the message file is replaced the line says so.
    const bool replaced = c.message_file == kNew;
    EXPECT_EQ(shown.find(ReplacedNotDurableDetail()) != std::string::npos, replaced) << c.name << shown;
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
// An attribute that cannot be carried over stops the run at the replace
// step: the message file keeps its text and its attribute, and the
// complete work file stays beside it.
TEST(PosixFaultTest, AnAttributeNotCarriedOverStopsTheReplace) {
  ScratchDir dir;
  dir.Put("korva.cfg", kConfig);
  dir.Put("MAIL.TXT", kOld);
  const std::string message_file = dir / "MAIL.TXT";
  if (setxattr(message_file.c_str(), "user.note", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "no user attributes on this file system: " << std::strerror(errno);
  }
  std::string shown;
  EXPECT_EQ(RunWithFault(dir, {Call::kSetAttribute, EIO}, &shown), 2) << shown;
  EXPECT_NE(shown.find(ErrorMessage(err::kDeviceIo)), std::string::npos) << shown;
  EXPECT_EQ(dir.Bytes("MAIL.TXT"), kOld);
  EXPECT_EQ(dir.Bytes("MAIL.tmp"), kNew);
  char value[8] = {};
  EXPECT_EQ(getxattr(message_file.c_str(), "user.note", value, sizeof value), 4);
  EXPECT_EQ(std::string(value), "kept");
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

std::string* scratch_for_hooks;  // the directory the hooks below act in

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
// back (the displaced file is checked to be the one read); a link planted
// just before the work file is made is not followed.
TEST(PosixFaultTest, WhatAnotherProgramDoesAtTheWorstMomentIsKept) {
  const std::string kSavedSigned = CrLf({"DW;FOO;saved", "by another", "S1", "/ES"});
  struct Case {
    const char* name;
    Call call;
    int skip;
    void (*before)();
    int status;
    std::string message_file;
    std::string work_file;
  } cases[] = {
      // korva.cfg is locked first.
      {"a save between the open and the lock", Call::kLock, 1, SaveByRename, 0, kSavedSigned, "<missing>"},
      {"a save just before the exchange", Call::kExchange, 0, SaveByRename, 2, kSaved, kNew},
      {"a link planted before the work file is made", Call::kOpen, 0, PlantLink, 2, kOld, "<missing>"},
      // Between the first look at the target and the last, at the mode.
      {"a same-size edit with its time put back", Call::kChmod, 0, EditKeepingTheTime, 2, kEdited, kNew},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    std::string path = dir / "";
    path.pop_back();
    scratch_for_hooks = &path;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", kOld);
    dir.Put("victim", "victim");
    Fault fault;
    fault.call = c.call;
    fault.before = c.before;
    fault.skip = c.skip;
    std::string shown;
    EXPECT_EQ(RunWithFault(dir, fault, &shown), c.status) << c.name << "\n" << shown;
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), c.message_file) << c.name;
    EXPECT_EQ(dir.Bytes("victim"), "victim") << c.name;
    if (c.call != Call::kOpen) {
      EXPECT_EQ(dir.Bytes("MAIL.tmp"), c.work_file) << c.name;
    }
    EXPECT_FALSE(dir.Has("MAIL.TXT.lock")) << c.name;
  }
}

// A name saved over again between every open and its lock is left after
// a few tries: 70, the last save kept, and the line says the file kept
// being replaced.
TEST(PosixFaultTest, AFileReplacedAtEveryOpenIsLeft) {
  ScratchDir dir;
  std::string path = dir / "";
  path.pop_back();
  scratch_for_hooks = &path;
  dir.Put("korva.cfg", kConfig);
  dir.Put("MAIL.TXT", kOld);
  Fault fault;
  fault.call = Call::kLock;
  fault.skip = 1;  // korva.cfg's lock first
  fault.before = SaveByRename;
  fault.again = true;
  std::string shown;
  EXPECT_EQ(RunWithFault(dir, fault, &shown), 2) << shown;
  const std::string line = "korva98: " + UpperCase(dir / "MAIL.TXT") + ": " +
                           ErrorMessage(err::kWriteProtected) + ": " +
                           std::string(msg::kKeptReplaced.sjis) + "\n";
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

// Changing the owner: a failure is reported; "not permitted" is no
// failure, but then set-user and set-group bits are not carried over,
// and a group not carried over gets no access.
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
      // Nor is the group then: it gets no access.
      {"not permitted", {Call::kChown, EPERM}, 0, kNew, 0705, 0},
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
