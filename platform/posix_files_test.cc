#include "platform/posix_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ground/dos_errors.h"
#include "tests/scratch_dir.h"

namespace korva {
namespace {

// What another program does at one of the calls the files make through
// the seam, and the errno that call then fails with (0: it goes ahead).
struct Meddling {
  std::function<void()> before_chmod;
  std::function<void()> before_exchange;  // before the first RENAME_EXCHANGE
  int chmod_error = 0;
  int chown_error = 0;
  int second_exchange_error = 0;  // the exchange back
  int unlink_error = 0;           // removing the displaced file
  int directory_sync_error = 0;
  int exchanges = 0;
};
Meddling meddling;

int Fails(int error) {
  errno = error;
  return -1;
}

int FchmodSeam(int fd, mode_t mode) {
  if (meddling.before_chmod) meddling.before_chmod();
  return meddling.chmod_error ? Fails(meddling.chmod_error) : ::fchmod(fd, mode);
}
int FchownSeam(int fd, uid_t owner, gid_t group) {
  return meddling.chown_error ? Fails(meddling.chown_error) : ::fchown(fd, owner, group);
}
int ExchangeSeam(int from_directory, const char* from, int to_directory, const char* to,
                 unsigned flags) {
  if ((flags & RENAME_EXCHANGE) != 0 && meddling.exchanges++ == 0 && meddling.before_exchange) {
    meddling.before_exchange();
  } else if ((flags & RENAME_EXCHANGE) != 0 && meddling.exchanges > 1 &&
             meddling.second_exchange_error) {
    return Fails(meddling.second_exchange_error);
  }
  return ::renameat2(from_directory, from, to_directory, to, flags);
}
int UnlinkSeam(int directory, const char* name, int flags) {
  const bool displaced = meddling.exchanges > 0 && std::string_view(name) == "MAIL.tmp";
  if (displaced && meddling.unlink_error) return Fails(meddling.unlink_error);
  return ::unlinkat(directory, name, flags);
}
int SyncSeam(int fd) {
  struct stat info;
  if (meddling.directory_sync_error && fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    return Fails(meddling.directory_sync_error);
  }
  return ::fsync(fd);
}

PosixCalls MeddledCalls() {
  PosixCalls calls;
  calls.fchmod = FchmodSeam;
  calls.fchown = FchownSeam;
  calls.renameat2 = ExchangeSeam;
  calls.unlinkat = UnlinkSeam;
  calls.fsync = SyncSeam;
  return calls;
}

// MAIL.TXT in a scratch directory, opened to be replaced as a run opens it,
// and its work file MAIL.tmp made for it, written and closed: all that
// comes before the replace.
class PosixFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    meddling = Meddling();
    ASSERT_EQ(OpenDirectory(dir_.path(), &directory_), 0);
  }
  void TearDown() override { meddling = Meddling(); }

  Place At(const std::string& leaf) const {
    Place place;
    place.directory = directory_;
    place.leaf = leaf;
    place.path = dir_ / leaf;
    return place;
  }

  // Opens MAIL.TXT to be replaced; the input is closed again, as a run
  // closes it before the replace, and the hold stays.
  int Hold() {
    std::unique_ptr<InputFile> input;
    std::shared_ptr<ReplaceHold> hold;
    if (int error = OpenInputFile(calls_, At("MAIL.TXT"), "MAIL.TXT", InputLock::kReplaced,
                                  reports_, &input, &hold)) {
      return error;
    }
    EXPECT_EQ(input->Held(), hold);
    hold_ = hold;
    return 0;
  }

  // Holds MAIL.TXT and writes `bytes` to its work file, closed.
  int Prepare(std::string_view bytes) {
    if (int error = Hold()) return error;
    if (int error = CreateWorkFile(calls_, At("MAIL.tmp"), "MAIL.TMP", hold_, reports_, &work_)) {
      return error;
    }
    if (int error = work_->Write(bytes.data(), bytes.size())) return error;
    return work_->Close();
  }

  // The cause the last failure gave, then forgotten.
  std::string Cause() { return reports_->Take().text; }

  ScratchDir dir_;
  SharedDirectory directory_;
  PosixCalls calls_ = MeddledCalls();
  std::vector<std::string> notes_;
  std::shared_ptr<FileReports> reports_ =
      std::make_shared<FileReports>([this](const std::string& note) { notes_.push_back(note); });
  std::shared_ptr<ReplaceHold> hold_;
  std::unique_ptr<OutputFile> work_;
};

TEST_F(PosixFilesTest, TheReplaceCarriesTheModeAndLetsEverythingGo) {
  for (unsigned mode : {0600u, 0640u, 0664u, 02750u}) {
    SCOPED_TRACE(mode);
    dir_.Put("MAIL.TXT", "old", mode);
    chmod((dir_ / "MAIL.TXT").c_str(), mode);  // the set-group bit too
    ASSERT_EQ(Prepare("new"), 0);
    EXPECT_TRUE(dir_.Has("MAIL.TXT.lock"));
    EXPECT_EQ(dir_.Mode("MAIL.tmp"), 0600u);  // the user's alone until the replace
    ASSERT_EQ(work_->Replace(*hold_), 0);
    EXPECT_TRUE(work_->Replaced());
    EXPECT_EQ(dir_.Bytes("MAIL.TXT"), "new");
    struct stat info;
    ASSERT_EQ(stat((dir_ / "MAIL.TXT").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
    // Once replaced, the hold is spent: the work file lets it go, and the
    // dot-lock goes with the last holder, the work file still there.
    EXPECT_EQ(work_->Replace(*hold_), err::kFileNotFound);
    EXPECT_TRUE(dir_.Has("MAIL.TXT.lock"));
    hold_.reset();
    EXPECT_EQ(dir_.Names(), std::vector<std::string>{"MAIL.TXT"});
    work_.reset();
    EXPECT_EQ(dir_.Bytes("MAIL.TXT"), "new");
  }
}

// Root gives the work file the message file's owner and group when it is
// made; one who may not give the owner away stops there, with nothing left.
TEST_F(PosixFilesTest, TheOwnerIsCarriedOrTheRunStopsBeforeWriting) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
  dir_.Put("MAIL.TXT", "old");
  ASSERT_EQ(chown((dir_ / "MAIL.TXT").c_str(), 4321, 4322), 0);
  ASSERT_EQ(Prepare("new"), 0);
  ASSERT_EQ(work_->Replace(*hold_), 0);
  struct stat info;
  ASSERT_EQ(stat((dir_ / "MAIL.TXT").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 4322u);

  work_.reset();
  hold_.reset();
  meddling.chown_error = EPERM;
  EXPECT_EQ(Prepare("newer"), err::kPathAccess);
  EXPECT_NE(Cause().find("belongs to 4321"), std::string::npos);
  work_.reset();
  hold_.reset();
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"MAIL.TXT"});
  EXPECT_EQ(dir_.Bytes("MAIL.TXT"), "new");
}

// What another program does between the run's reading and its replace,
// or during the replace itself, up to the instant before the exchange: each
// refuses the replace, leaves the message file as that program left it, and
// the work file goes when let go unless its name holds someone's file.
TEST_F(PosixFilesTest, TheReplaceLooksAgainJustBeforeTheExchange) {
  const std::string mail = dir_ / "MAIL.TXT";
  const std::string work = dir_ / "MAIL.tmp";
  const auto append = [mail] {
    FILE* file = std::fopen(mail.c_str(), "ab");
    std::fputs("more", file);
    std::fclose(file);
  };
  const auto save_by_rename = [this, mail] {
    dir_.Put("SAVE.TXT", "saved");
    std::rename((dir_ / "SAVE.TXT").c_str(), mail.c_str());
  };
  const auto move_work_away = [this, work] {
    std::rename(work.c_str(), (dir_ / "AWAY.tmp").c_str());
    dir_.Put("MAIL.tmp", "planted");
  };
  struct Case {
    std::string what;
    std::function<void()> before_replace;
    std::function<void()> during_take_over;  // after the first looks
    int error;
    std::string cause;  // a part of it
    std::string message_file;
    std::string work_file_left;  // "" when it goes
  } cases[] = {
      {"appended to before", append, {}, 70, "from 3 bytes to 7 bytes", "oldmore", ""},
      {"saved anew before", save_by_rename, {}, 70, "saved", "saved", ""},
      {"made read-only before", [mail] { chmod(mail.c_str(), 0444); }, {}, 75, "", "old", ""},
      {"appended to during", {}, append, 70, "from 3 bytes to 7 bytes", "oldmore", ""},
      {"saved anew during", {}, save_by_rename, 70, "saved", "saved", ""},
      {"the work file moved during", {}, move_work_away, 70, "moved or replaced the work file", "old",
       "planted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.Put("MAIL.TXT", "old");
    ASSERT_EQ(Prepare("new"), 0);
    if (c.before_replace) c.before_replace();
    meddling.before_chmod = c.during_take_over;
    EXPECT_EQ(work_->Replace(*hold_), c.error);
    EXPECT_FALSE(work_->Replaced());
    EXPECT_NE(Cause().find(c.cause), std::string::npos);
    EXPECT_EQ(meddling.exchanges, 0);
    EXPECT_EQ(dir_.Bytes("MAIL.TXT"), c.message_file);
    work_.reset();
    hold_.reset();
    EXPECT_EQ(dir_.Has("MAIL.tmp"), !c.work_file_left.empty());
    if (!c.work_file_left.empty()) {
      EXPECT_EQ(dir_.Bytes("MAIL.tmp"), c.work_file_left);
    }
    EXPECT_FALSE(dir_.Has("MAIL.TXT.lock"));
    chmod(mail.c_str(), 0644);
    unlink(work.c_str());
    unlink((dir_ / "AWAY.tmp").c_str());
    meddling = Meddling();
  }
}

// A save by rename in the instant between the last looks and the exchange:
// the exchange displaces that save instead of the file read. It goes back
// under its name; where it cannot, both names stay for a person to compare.
TEST_F(PosixFilesTest, AnExchangeThatDisplacedASaveIsExchangedBack) {
  for (bool back_fails : {false, true}) {
    SCOPED_TRACE(back_fails ? "the exchange back fails" : "exchanged back");
    dir_.Put("MAIL.TXT", "old");
    ASSERT_EQ(Prepare("new"), 0);
    meddling.before_exchange = [this] {
      dir_.Put("SAVE.TXT", "saved");
      std::rename((dir_ / "SAVE.TXT").c_str(), (dir_ / "MAIL.TXT").c_str());
    };
    meddling.second_exchange_error = back_fails ? EIO : 0;
    EXPECT_EQ(work_->Replace(*hold_), err::kWriteProtected);
    const std::string cause = Cause();
    EXPECT_EQ(meddling.exchanges, 2);
    EXPECT_EQ(work_->Replaced(), back_fails);
    work_.reset();
    hold_.reset();
    if (back_fails) {
      EXPECT_NE(cause.find("holds the result of this run"), std::string::npos) << cause;
      EXPECT_EQ(dir_.Bytes("MAIL.TXT"), "new");
      EXPECT_EQ(dir_.Bytes("MAIL.tmp"), "saved");  // kept: it exists nowhere else
    } else {
      EXPECT_NE(cause.find("saved"), std::string::npos) << cause;
      EXPECT_EQ(dir_.Bytes("MAIL.TXT"), "saved");
      EXPECT_FALSE(dir_.Has("MAIL.tmp"));
    }
    unlink((dir_ / "MAIL.tmp").c_str());
    meddling = Meddling();
  }
}

// A failing call after the first looks: before the exchange nothing is
// replaced; after it the replace is done, and the failure tells so.
TEST_F(PosixFilesTest, FailuresAroundTheExchangeSayWhetherItWasDone) {
  struct Case {
    std::string what;
    int Meddling::*call;
    int error;
    int code;
    bool replaced;
    std::string message_file;
    bool work_file_left;
  } cases[] = {
      {"the mode cannot be set", &Meddling::chmod_error, EPERM, err::kPathAccess, false, "old",
       false},
      {"the directory cannot be synced", &Meddling::directory_sync_error, EIO, err::kDeviceFault,
       true, "new", false},
      {"the old text cannot be removed", &Meddling::unlink_error, EACCES, err::kPathAccess, true,
       "new", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.Put("MAIL.TXT", "old");
    ASSERT_EQ(Prepare("new"), 0);
    meddling.*c.call = c.error;
    EXPECT_EQ(work_->Replace(*hold_), c.code);
    EXPECT_EQ(work_->Replaced(), c.replaced);
    EXPECT_EQ(dir_.Bytes("MAIL.TXT"), c.message_file);
    work_.reset();
    hold_.reset();
    EXPECT_EQ(dir_.Has("MAIL.tmp"), c.work_file_left);
    if (c.work_file_left) {
      EXPECT_EQ(dir_.Bytes("MAIL.tmp"), "old");  // the old text, not removed
    }
    unlink((dir_ / "MAIL.tmp").c_str());
    meddling = Meddling();
  }
}

// A work file not made for the file held, or replacing before it is
// closed, replaces nothing.
TEST_F(PosixFilesTest, OnlyAClosedWorkFileMadeForTheHoldReplacesIt) {
  dir_.Put("MAIL.TXT", "old");
  dir_.Put("OTHER.TXT", "other");
  ASSERT_EQ(Hold(), 0);
  std::unique_ptr<OutputFile> unpaired;
  ASSERT_EQ(CreateWorkFile(calls_, At("OTHER.tmp"), "OTHER.TMP", nullptr, reports_, &unpaired), 0);
  ASSERT_EQ(unpaired->Close(), 0);
  EXPECT_EQ(unpaired->Replace(*hold_), err::kFileNotFound);
  ASSERT_EQ(CreateWorkFile(calls_, At("MAIL.tmp"), "MAIL.TMP", hold_, reports_, &work_), 0);
  ASSERT_EQ(work_->Write("new", 3), 0);
  EXPECT_EQ(work_->Replace(*hold_), err::kBadFileName);  // still open
  ASSERT_EQ(work_->Close(), 0);
  EXPECT_EQ(work_->Replace(*hold_), 0);
  EXPECT_EQ(dir_.Bytes("MAIL.TXT"), "new");
  EXPECT_EQ(dir_.Bytes("OTHER.TXT"), "other");
}

// The hold tells where the name's links end, as its open found them.
TEST_F(PosixFilesTest, TheHoldIsOfTheFileAtTheEndOfTheLinks) {
  dir_.MakeDir("real");
  dir_.Put("real/MAIL.TXT", "old");
  ASSERT_EQ(symlink("real/MAIL.TXT", (dir_ / "MAIL.TXT").c_str()), 0);
  ASSERT_EQ(Hold(), 0);
  EXPECT_TRUE(hold_->followed);
  EXPECT_EQ(hold_->target.leaf, "MAIL.TXT");
  EXPECT_EQ(hold_->target.path, dir_ / "real/MAIL.TXT");
  EXPECT_TRUE(dir_.Has("real/MAIL.TXT.lock"));
  EXPECT_FALSE(dir_.Has("MAIL.TXT.lock"));
  EXPECT_EQ(hold_->identity().size, 3);
  EXPECT_TRUE(hold_->identity().exists);
}

}  // namespace
}  // namespace korva
