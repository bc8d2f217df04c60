// A run among other processes on a real file system: one run at a time,
// no link followed, no update lost, no file but an ordinary one read, and
// the message file always whole. Every case runs the built tool.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/posix_tool_process.h"
#include "tests/test_support.h"
#include "text/fatal_error.h"
#include "text/messages.h"
#include "text/sentence.h"

namespace korva::testing {
namespace {

const std::string kConfig = CrLf({"MAIL", "DEF_SIGN", "--", "SIGN_01", "S1", "SIGN_END", "SIGN_02",
                                  "S2a", "S2b", "SIGN_END", "SIGN_03", "S3", "SIGN_END", "END"});

// `count` messages; each body holds a placeholder when `signed_bodies`,
// and every line ends with `line_end`.
std::string Messages(int count, bool signed_bodies, const std::string& line_end = "\r\n") {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    bytes += "DW;FOO;message " + std::to_string(i) + line_end;
    bytes += "some text of the message, long enough to be a line" + line_end;
    if (signed_bodies) bytes += "--" + line_end;
    bytes += "/ES" + line_end;
  }
  return bytes;
}

// Message counts for the runs that must take a while: the sanitizer build
// of the tool is several times slower, so a quarter does there.
int Sized(int messages) { return ToolHasSanitizer() ? messages / 4 : messages; }

bool Reported(const ToolRun& run, int code) {
  return run.output.find(ErrorMessage(code)) != std::string::npos;
}

ToolStart Start(const std::string& cwd, std::vector<std::string> args, std::string faketime = "") {
  ToolStart start;
  start.cwd = cwd;
  start.args = std::move(args);
  start.faketime = std::move(faketime);
  return start;
}

ToolRun RunIn(const ScratchDir& dir, std::vector<std::string> args, double seconds = 20) {
  ToolProcess tool(Start(dir.path(), std::move(args)));
  return tool.Wait(seconds);
}

struct stat Lstat(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info;
}

// Every run started at once on one message file: exactly one completes,
// the others stop with 70, and the file is the winner's output byte for
// byte. With the clock pinned each run has a second of its own, so the
// outputs differ; without it (or in the sanitizer build, where faketime
// cannot run) the messages have no placeholder and every run would write
// the same text, which a mixed or cut file still fails.
TEST(SafetyTest, OneRunAtATimePerWorkFile) {
  if (std::getenv("KORVA_REQUIRE_FAKETIME") && !ToolHasSanitizer()) KORVA_NEEDS_FAKETIME();
  const bool pinned = HaveFaketime() && !ToolHasSanitizer();
  const std::string original = pinned ? Messages(125'000, true)              // about 10 MB
                                      : Messages(Sized(125'000), false, "\r");
  std::vector<std::string> seconds;
  std::vector<std::string> outputs;
  if (!pinned) {
    seconds.assign(8, "");
    outputs.assign(8, Messages(Sized(125'000), false));
  }
  // Eight seconds whose runs differ (a few seconds seed alike).
  for (int second = 10; second < 60 && outputs.size() < 8; ++second) {
    ScratchDir alone;
    alone.Put("korva.cfg", kConfig);
    alone.Put("MAIL.TXT", original);
    const std::string clock = "2026-01-01 10:00:" + std::to_string(second);
    ASSERT_EQ(ToolProcess(Start(alone.path(), {"20", "MAIL.TXT"}, clock)).Wait(60).status, 0);
    std::string output = alone.Bytes("MAIL.TXT");
    if (std::find(outputs.begin(), outputs.end(), output) != outputs.end()) continue;
    seconds.push_back(clock);
    outputs.push_back(std::move(output));
  }
  ASSERT_EQ(outputs.size(), 8u);
  for (int runs : {2, 2, 2, 8, 8}) {
    // A loser must reach the lock before the winner is done. On a machine
    // so loaded that one started only after the winner had finished, that
    // late run completes too, on the winner's output: such a round is tried
    // again, and a lock that never holds still fails every try.
    bool decided = false;
    for (int attempt = 0; attempt < 6 && !decided; ++attempt) {
      ScratchDir dir;
      dir.Put("korva.cfg", kConfig);
      dir.Put("MAIL.TXT", original);
      StartGate gate;
      std::vector<std::unique_ptr<ToolProcess>> tools;
      for (int i = 0; i < runs; ++i) {
        ToolStart start = Start(dir.path(), {"20", "MAIL.TXT"}, seconds[i]);
        start.gate = gate.reader();
        tools.push_back(std::make_unique<ToolProcess>(start));
      }
      gate.Open(runs);
      std::vector<int> winners;
      for (int i = 0; i < runs; ++i) {
        ToolRun run = tools[i]->Wait(60);
        if (run.status == 0) {
          winners.push_back(i);
        } else {
          EXPECT_EQ(run.status, 2) << run.output;
          EXPECT_TRUE(Reported(run, err::kWriteProtected)) << run.output;
        }
      }
      ASSERT_FALSE(winners.empty()) << runs << " runs, none completed";
      const std::string result = dir.Bytes("MAIL.TXT");
      const bool whole = std::any_of(winners.begin(), winners.end(),
                                     [&](int i) { return result == outputs[i]; });
      EXPECT_TRUE(whole) << "not the output of a completed run";
      if (!whole) return;
      decided = winners.size() == 1;
    }
    EXPECT_TRUE(decided) << runs << " runs: more than one completed in every try";
  }
}

// MAIL.TXT and MAIL.OLD share the work file MAIL.tmp. Run at once, each
// ends with its own text (or stops with 70, touching nothing), never with
// the other's messages.
TEST(SafetyTest, TwoMessageFilesSharingAWorkFileKeepTheirOwnText) {
  const std::map<std::string, int> sizes = {{"MAIL.TXT", Sized(125'000)}, {"MAIL.OLD", Sized(100'000)}};
  for (int repeat = 0; repeat < 2; ++repeat) {
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    for (const auto& [file, count] : sizes) dir.Put(file, Messages(count, false, "\r"));
    StartGate gate;
    std::map<std::string, std::unique_ptr<ToolProcess>> tools;
    for (const auto& [file, count] : sizes) {
      ToolStart start = Start(dir.path(), {"20", file});
      start.gate = gate.reader();
      tools[file] = std::make_unique<ToolProcess>(start);
    }
    gate.Open(2);
    int completed = 0;
    for (const auto& [file, count] : sizes) {
      ToolRun run = tools[file]->Wait(60);
      const bool done = run.status == 0;
      completed += done;
      if (!done) {
        EXPECT_EQ(run.status, 2) << file;
        EXPECT_TRUE(Reported(run, err::kWriteProtected)) << file << "\n" << run.output;
      }
      EXPECT_TRUE(dir.Bytes(file) == (done ? Messages(count, false) : Messages(count, false, "\r")))
          << file;
    }
    EXPECT_GE(completed, 1);
  }
}

// Killed at any moment, a run leaves the message file whole: the old text
// or the new one. Bare CR line ends come out as CR LF, so the two differ.
TEST(SafetyTest, AKilledRunLeavesTheOldOrTheNewText) {
  const std::string old_text = Messages(Sized(30'000), false, "\r");  // about 2 MB
  const std::string new_text = Messages(Sized(30'000), false);
  ScratchDir dir;
  dir.Put("korva.cfg", kConfig);
  dir.Put("MAIL.TXT", old_text);
  // The longest of three runs, since their times vary with the disk.
  double whole_run = 0;
  for (int i = 0; i < 3; ++i) {
    dir.Put("MAIL.TXT", old_text);
    const double started = Now();
    ASSERT_EQ(RunIn(dir, {"20", "MAIL.TXT"}).status, 0);
    whole_run = std::max(whole_run, Now() - started);
    ASSERT_TRUE(dir.Bytes("MAIL.TXT") == new_text);
  }

  constexpr int kMoments = 52;
  int old_seen = 0;
  int new_seen = 0;
  std::string last_failure;  // of a run that ended before the kill
  for (int moment = 0; moment < kMoments; ++moment) {
    dir.Put("MAIL.TXT", old_text);
    ToolProcess tool(Start(dir.path(), {"20", "MAIL.TXT"}));
    // Spread over the run and as long again past its end.
    Sleep(whole_run * 2 * moment / kMoments);
    tool.Kill();
    const ToolRun killed = tool.Wait(20);
    if (killed.status > 0) last_failure = killed.errors;
    // What the killed run left, the next one recognises and removes.
    const std::string left = dir.Bytes("MAIL.TXT");
    const bool is_old = left == old_text;
    const bool is_new = left == new_text;
    ASSERT_TRUE(is_old || is_new) << "moment " << moment << ": " << left.size() << " bytes";
    old_seen += is_old;
    new_seen += is_new;
  }
  EXPECT_GT(old_seen, 0);
  EXPECT_GT(new_seen, 0) << last_failure;
  // Killed in the middle: its work file carries the mark in its stale
  // dot-lock, so the next run removes both, says so, and signs the file.
  // Tried until the kill lands while the work file is there.
  for (int attempt = 0; attempt < 20 && !dir.Has("MAIL.tmp"); ++attempt) {
    dir.Put("MAIL.TXT", old_text);
    ToolProcess tool(Start(dir.path(), {"20", "MAIL.TXT"}));
    const double started = Now();
    while (!dir.Has("MAIL.tmp") && Now() - started < 10) Sleep(0.0005);
    tool.Kill();
    tool.Wait(20);
  }
  ASSERT_TRUE(dir.Has("MAIL.tmp"));
  ASSERT_TRUE(dir.Has("MAIL.TXT.lock"));
  ToolRun next = RunIn(dir, {"20", "MAIL.TXT"});
  EXPECT_EQ(next.status, 0) << next.output;
  EXPECT_TRUE(Says(next.errors, "Removed the work file %1$s and the lock file %2$s left by a run (process %4$s) killed at %3$s.", {"MAIL.tmp", "MAIL.TXT.lock"}))
      << next.errors;
  EXPECT_TRUE(dir.Bytes("MAIL.TXT") == new_text);
  EXPECT_EQ(dir.Names(), std::vector<std::string>({"MAIL.TXT", "korva.cfg"}));
}

struct WorkNameCase {
  std::string name;
  std::function<void(const ScratchDir& dir, const ScratchDir& elsewhere)> plant;
  int code = err::kPathAccess;
};

// A work file name that is already taken is never opened for writing:
// 75 for what is not an ordinary file (a device or FIFO is not read
// either), 58 for an ordinary one, before anything is written, every file
// as it was.
TEST(SafetyTest, TheWorkFileIsNeverReachedThroughALink) {
  const std::vector<WorkNameCase> cases = {
      {"symbolic link to another file",
       [](const ScratchDir& dir, const ScratchDir& elsewhere) {
         elsewhere.Put("shadow", "root only\n", 0600);
         ASSERT_EQ(symlink((elsewhere / "shadow").c_str(), (dir / "MAIL.tmp").c_str()), 0);
       }},
      {"dangling symbolic link",
       [](const ScratchDir& dir, const ScratchDir& elsewhere) {
         ASSERT_EQ(symlink((elsewhere / "created").c_str(), (dir / "MAIL.tmp").c_str()), 0);
       }},
      {"second hard link",
       [](const ScratchDir& dir, const ScratchDir& elsewhere) {
         elsewhere.Put("shadow", "root only\n", 0600);
         ASSERT_EQ(link((elsewhere / "shadow").c_str(), (dir / "MAIL.tmp").c_str()), 0);
       },
       err::kFileExists},
      // Told from its identity once the message file is held.
      {"hard link to the message file",
       [](const ScratchDir& dir, const ScratchDir&) {
         ASSERT_EQ(link((dir / "MAIL.TXT").c_str(), (dir / "MAIL.tmp").c_str()), 0);
       },
       err::kFileAlreadyOpen},
      {"character device",
       [](const ScratchDir& dir, const ScratchDir&) {
         // /dev/zero's numbers; without root a FIFO stands in.
         if (mknod((dir / "MAIL.tmp").c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
           ASSERT_EQ(mkfifo((dir / "MAIL.tmp").c_str(), 0600), 0);
         }
       }},
      {"FIFO",
       [](const ScratchDir& dir, const ScratchDir&) {
         ASSERT_EQ(mkfifo((dir / "MAIL.tmp").c_str(), 0600), 0);
       }},
      {"directory", [](const ScratchDir& dir, const ScratchDir&) { dir.MakeDir("MAIL.tmp"); }},
  };
  for (const WorkNameCase& c : cases) {
    ScratchDir dir;
    ScratchDir elsewhere;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", Messages(3, true), 0640);
    c.plant(dir, elsewhere);
    const struct stat planted = Lstat(dir / "MAIL.tmp");
    ToolRun run = RunIn(dir, {"20", "MAIL.TXT"}, 10);
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_TRUE(Reported(run, c.code)) << c.name << "\n" << run.output;
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), Messages(3, true)) << c.name;
    EXPECT_FALSE(dir.Has("MAIL.TXT.lock")) << c.name;
    EXPECT_EQ(dir.Mode("MAIL.TXT"), 0640u) << c.name;
    const struct stat after = Lstat(dir / "MAIL.tmp");
    EXPECT_EQ(after.st_ino, planted.st_ino) << c.name;
    EXPECT_EQ(after.st_mode, planted.st_mode) << c.name;
    EXPECT_FALSE(elsewhere.Has("created")) << c.name;
    if (elsewhere.Has("shadow")) {
      EXPECT_EQ(elsewhere.Bytes("shadow"), "root only\n") << c.name;
      EXPECT_EQ(elsewhere.Mode("shadow"), 0600u) << c.name;
    }
  }
}

// An ordinary file at the work-file name, in any case and whoever owns
// it, may be the user's own: it is never emptied or removed. The run
// stops with 58, and the line on standard error names the file as it
// stands and the message file to compare it with, never suggesting to
// remove it.
TEST(SafetyTest, AnExistingWorkFileIsNeverTouched) {
  const uid_t nobody = NobodyWhenRoot();
  struct Case {
    std::string message_file;
    std::string work_file;
    uid_t work_owner;
  } cases[] = {
      {"MAIL.TXT", "mail.tmp", 0},
      {"MAIL.2026-01.TXT", "Mail.Tmp", 0},
      {"MAIL.TXT", "MAIL.tmp", nobody},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put(c.message_file, Messages(3, true), 0644);
    dir.Put(c.work_file, "the user's own\n", 0644);
    if (c.work_owner != 0) {
      ASSERT_EQ(chown((dir / c.work_file).c_str(), c.work_owner, c.work_owner), 0);
    }
    ToolRun run = RunIn(dir, {"20", c.message_file}, 10);
    EXPECT_EQ(run.status, 2) << c.work_file;
    EXPECT_TRUE(Reported(run, err::kFileExists)) << c.work_file << "\n" << run.output;
    const std::string line =
        "korva98: " + c.work_file + ": " + ErrorLineText(err::kFileExists, EnglishTexts()) + ": " +
        Sentence("%1$s was not made by this run, so it was left as it is: compare it with %2$s to see whether it is needed.", {c.work_file, c.message_file}) + "\n";
    EXPECT_NE(run.errors.find(line), std::string::npos) << c.work_file << "\n" << run.errors;
    EXPECT_EQ(dir.Bytes(c.work_file), "the user's own\n") << c.work_file;
    EXPECT_EQ(dir.Bytes(c.message_file), Messages(3, true)) << c.work_file;
    EXPECT_EQ(dir.Names().size(), 3u) << c.work_file;
  }
}

// A user's name as the tool names an owner: its number when it has none.
std::string OwnerName(uid_t owner) {
  const passwd* entry = getpwuid(owner);
  return entry ? entry->pw_name : std::to_string(owner);
}

// The owner and group carry over when the run may set them. A run that
// may not give the work file the owner (a user who is not the owner, be
// it a member of the file's group) stops with 75 before anything is
// written, and the file keeps its owner, group and bits.
TEST(SafetyTest, TheOwnerIsKeptOrTheSetIdBitsDropped) {
  const uid_t nobody = NobodyWhenRoot();
  if (nobody == 0) GTEST_SKIP() << "needs root to give files to other users";
  // The tool runs as a user in the group of the same number.
  const gid_t nogroup = static_cast<gid_t>(nobody);
  struct Case {
    std::string name;
    uid_t runner;
    uid_t owner;
    gid_t group;
    mode_t mode;
    int status;
  } cases[] = {
      {"root on another user's file", 0, nobody, nobody, 0640, 0},
      {"root on another user's setuid file", 0, nobody, nobody, 06750, 0},
      {"the owner on a group-shared file", nobody, nobody, nogroup, 02770, 0},
      {"a user on root's setuid file", nobody, 0, 0, 06755, 2},
      // The runner's own group: it could give the file the group, not the owner.
      {"a group member on a group-shared file", nobody, 0, nogroup, 0660, 2},
  };
  ScratchDir tools;
  ASSERT_EQ(chmod(tools.path().c_str(), 0755), 0);
  for (const Case& c : cases) {
    ScratchDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", Messages(3, false, "\r"));
    ASSERT_EQ(chown((dir / "MAIL.TXT").c_str(), c.owner, c.group), 0);
    ASSERT_EQ(chmod((dir / "MAIL.TXT").c_str(), c.mode), 0);
    ToolStart start = Start(dir.path(), {"20", "MAIL.TXT"});
    start.user = c.runner;
    start.program = ToolCopyIn(tools);
    ToolRun run = ToolProcess(start).Wait(10);
    ASSERT_EQ(run.status, c.status) << c.name << "\n" << run.output;
    const struct stat after = Lstat(dir / "MAIL.TXT");
    const bool signed_it = c.status == 0;
    // Rewritten with CR LF line ends, or as it was.
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), signed_it ? Messages(3, false) : Messages(3, false, "\r"))
        << c.name;
    if (!signed_it) {
      EXPECT_TRUE(Reported(run, err::kPathAccess)) << c.name << "\n" << run.output;
      EXPECT_NE(run.errors.find(Sentence("%1$s belongs to %2$s: let its owner run this, or sign a copy.",
                                         {"MAIL.TXT", OwnerName(c.owner)})),
                std::string::npos)
          << c.name << "\n" << run.errors;
    }
    EXPECT_EQ(after.st_uid, c.owner) << c.name;
    EXPECT_EQ(after.st_gid, c.group) << c.name;
    EXPECT_EQ(after.st_mode & 07777, c.mode) << c.name;
    EXPECT_EQ(dir.Names(), std::vector<std::string>({"MAIL.TXT", "korva.cfg"})) << c.name;
  }
}

// In a directory the user may not write in, no dot-lock can be made: 75,
// nothing changed, and the line on standard error is about the directory,
// named as the run was given it, or by its path when it is the current
// one, rather than about the message file the user may well write.
TEST(SafetyTest, ADirectoryTheUserMayNotWriteInIsNamed) {
  const uid_t nobody = NobodyWhenRoot();
  if (nobody == 0) GTEST_SKIP() << "needs root and a second user";
  ScratchDir tools;
  ASSERT_EQ(chmod(tools.path().c_str(), 0755), 0);
  ScratchDir top;  // root's, as D in it
  ASSERT_EQ(chmod(top.path().c_str(), 0755), 0);
  top.MakeDir("D");
  ASSERT_EQ(chmod((top / "D").c_str(), 0755), 0);
  top.Put("D/korva.cfg", kConfig);
  top.Put("D/MAIL.TXT", Messages(3, true));
  ASSERT_EQ(chown((top / "D/MAIL.TXT").c_str(), nobody, nobody), 0);
  struct Case {
    std::string cwd;
    std::string message_file;
    std::string subject;
  } cases[] = {
      {top.path(), "D/MAIL.TXT", "D"},
      {top / "D", "MAIL.TXT", top / "D"},
  };
  const std::string cause = Sentence("There is no permission to make %1$s in this directory.", {"MAIL.TXT.lock"});
  for (const Case& c : cases) {
    ToolStart start = Start(c.cwd, {"20", c.message_file});
    start.user = nobody;
    start.program = ToolCopyIn(tools);
    ToolRun run = ToolProcess(start).Wait(10);
    EXPECT_EQ(run.status, 2) << c.message_file;
    const std::string line = "korva98: " + c.subject + ": " + ErrorLineText(err::kPathAccess, EnglishTexts()) +
                             ": " + cause + "\n";
    EXPECT_NE(run.errors.find(line), std::string::npos) << c.message_file << "\n" << run.errors;
    EXPECT_EQ(top.Bytes("D/MAIL.TXT"), Messages(3, true)) << c.message_file;
    EXPECT_EQ(top.Names("D"), std::vector<std::string>({"MAIL.TXT", "korva.cfg"})) << c.message_file;
  }
}

// Another user's mail that this user may write through an ACL entry, as
// b's 0600 MAIL.TXT with "u:a:rw" for a: a's run is refused with 75
// naming b, and the file keeps its owner, mode, ACL and text.
TEST(SafetyTest, AnotherUsersFileWritableThroughAnAclIsRefused) {
  const uid_t runner = NobodyWhenRoot();
  if (runner == 0) GTEST_SKIP() << "needs root to run as another user";
  const passwd* owner = getpwnam("daemon");
  if (!owner) GTEST_SKIP() << "no second user (daemon) to own the file";
  ScratchDir tools;
  ASSERT_EQ(chmod(tools.path().c_str(), 0755), 0);
  ScratchDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  dir.Put("korva.cfg", kConfig);
  const std::string text = Messages(3, true);
  dir.Put("MAIL.TXT", text, 0600);
  const std::string file = dir / "MAIL.TXT";
  ASSERT_EQ(chown(file.c_str(), owner->pw_uid, owner->pw_gid), 0);
  const std::string grant = "setfacl -m u:" + std::to_string(runner) + ":rw '" + file + "' 2>/dev/null";
  if (std::system(grant.c_str()) != 0) GTEST_SKIP() << "setfacl is missing or this file system takes no ACLs";
  char acl_before[256];
  const ssize_t acl_size = getxattr(file.c_str(), "system.posix_acl_access", acl_before, sizeof acl_before);
  ASSERT_GT(acl_size, 0);
  const struct stat before = Lstat(file);
  ToolStart start = Start(dir.path(), {"20", "MAIL.TXT"});
  start.user = runner;
  start.program = ToolCopyIn(tools);
  ToolRun run = ToolProcess(start).Wait(10);
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_TRUE(Reported(run, err::kPathAccess)) << run.output;
  EXPECT_NE(run.errors.find(Sentence("%1$s belongs to %2$s: let its owner run this, or sign a copy.", {"MAIL.TXT", owner->pw_name})),
            std::string::npos)
      << run.errors;
  const struct stat after = Lstat(file);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_ino, before.st_ino);
  char acl_after[256];
  ASSERT_EQ(getxattr(file.c_str(), "system.posix_acl_access", acl_after, sizeof acl_after), acl_size);
  EXPECT_EQ(std::string(acl_after, static_cast<std::size_t>(acl_size)),
            std::string(acl_before, static_cast<std::size_t>(acl_size)));
  EXPECT_EQ(dir.Bytes("MAIL.TXT"), text);
  EXPECT_EQ(dir.Names(), std::vector<std::string>({"MAIL.TXT", "korva.cfg"}));
}

// A message saved into the message file while the run works on it is not
// lost: the run stops with 70, says what changed, and removes its work
// file; the next run signs the file.
TEST(SafetyTest, AMessageAddedDuringTheRunIsKept) {
  const std::string old_text = Messages(Sized(250'000), false, "\r");  // about 17 MB
  const std::string added = "DW;BAR;saved meanwhile\r\n/ES\r\n";
  ScratchDir dir;
  dir.Put("korva.cfg", kConfig);
  dir.Put("MAIL.TXT", old_text);
  ToolProcess tool(Start(dir.path(), {"20", "MAIL.TXT"}));
  // The work file exists only once the message file is open.
  const double deadline = Now() + 20;
  while (!dir.Has("MAIL.tmp") && Now() < deadline) Sleep(0.0005);
  const int fd = open((dir / "MAIL.TXT").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, added.data(), added.size()), static_cast<ssize_t>(added.size()));
  close(fd);
  ToolRun run = tool.Wait(30);
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_TRUE(Reported(run, err::kWriteProtected)) << run.output;
  EXPECT_TRUE(dir.Bytes("MAIL.TXT") == old_text + added);
  const std::string changed =
      Sentence("Another program changed %1$s during the run (from %2$s bytes to %3$s bytes); it is safe to run again.",
               {"MAIL.TXT", std::to_string(old_text.size()), std::to_string(old_text.size() + added.size())});
  EXPECT_NE(run.errors.find(changed), std::string::npos) << run.errors;
  EXPECT_EQ(dir.Names(), std::vector<std::string>({"MAIL.TXT", "korva.cfg"}));
  EXPECT_EQ(RunIn(dir, {"20", "MAIL.TXT"}, 30).status, 0);
  EXPECT_TRUE(dir.Bytes("MAIL.TXT") == Messages(Sized(250'000), false) + added);
}

// Another program holding a lock: on the work file (another run), nothing
// is touched; on the message file (its writer), nothing is read.
TEST(SafetyTest, ALockHeldElsewhereStopsTheRunAtOnce) {
  for (const char* locked : {"MAIL.tmp", "MAIL.TXT"}) {
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", Messages(3, false, "\r"));
    dir.Put("MAIL.tmp", "held\n", 0600);
    const int fd = open((dir / locked).c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    ToolRun run = RunIn(dir, {"20", "MAIL.TXT"}, 10);
    close(fd);
    EXPECT_EQ(run.status, 2) << locked;
    EXPECT_TRUE(Reported(run, err::kWriteProtected)) << locked << "\n" << run.output;
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), Messages(3, false, "\r")) << locked;
    EXPECT_EQ(dir.Bytes("MAIL.tmp"), "held\n") << locked;
  }
}

// A dry run and a check change nothing, so a writer's lock on what they
// read does not stop them; the real run it would corrupt stops with 70.
TEST(SafetyTest, RunsThatChangeNothingReadPastAWritersLock) {
  const std::string messages = Messages(3, false);  // no placeholder: the output is the input
  for (const char* locked : {"MAIL.TXT", "korva.cfg"}) {
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", messages);
    const int fd = open((dir / locked).c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    ToolRun dry = RunIn(dir, {"--dry-run", "20", "MAIL.TXT"}, 10);
    ToolRun check = RunIn(dir, {"--check", "20", "MAIL.TXT"}, 10);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"MAIL.TXT", "korva.cfg"})) << locked;
    ToolRun real = RunIn(dir, {"20", "MAIL.TXT"}, 10);
    close(fd);
    EXPECT_EQ(dry.status, 0) << locked << "\n" << dry.errors;
    EXPECT_EQ(dry.output, messages) << locked;
    // Its one finding: no body holds a placeholder.
    EXPECT_EQ(check.status, 1) << locked << "\n" << check.output;
    EXPECT_EQ(real.status, 2) << locked;
    EXPECT_TRUE(Reported(real, err::kWriteProtected)) << locked << "\n" << real.output;
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), messages) << locked;
  }
}

// FIFOs, devices and directories are not read: 75 at once, no hang.
TEST(SafetyTest, OnlyOrdinaryFilesAreRead) {
  struct Case {
    std::string name;
    std::function<void(const ScratchDir&)> plant;
  } cases[] = {
      {"message file is a FIFO", [](const ScratchDir& d) { mkfifo((d / "MAIL.TXT").c_str(), 0600); }},
      {"message file is /dev/zero", [](const ScratchDir& d) { symlink("/dev/zero", (d / "MAIL.TXT").c_str()); }},
      {"message file is a directory", [](const ScratchDir& d) { d.MakeDir("MAIL.TXT"); }},
      {"korva.cfg is a FIFO",
       [](const ScratchDir& d) {
         unlink((d / "korva.cfg").c_str());
         mkfifo((d / "korva.cfg").c_str(), 0600);
       }},
      {"korva.cfg is /dev/zero",
       [](const ScratchDir& d) {
         unlink((d / "korva.cfg").c_str());
         symlink("/dev/zero", (d / "korva.cfg").c_str());
       }},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    c.plant(dir);
    ToolRun run = RunIn(dir, {"20", "MAIL.TXT"}, 10);
    EXPECT_EQ(run.status, 2) << c.name << (run.status == -1 ? ": still running after 10 s" : "");
    EXPECT_TRUE(Reported(run, err::kPathAccess)) << c.name << "\n" << run.output;
    EXPECT_FALSE(dir.Has("MAIL.tmp")) << c.name;
  }
}

// Clears the marks chattr set on a file, so that the scratch directory
// can be removed whatever the test found.
class ClearedMarks {
 public:
  explicit ClearedMarks(std::string path) : path_(std::move(path)) {}
  ~ClearedMarks() { Clear(); }
  ClearedMarks(const ClearedMarks&) = delete;
  ClearedMarks& operator=(const ClearedMarks&) = delete;
  bool Set(const char* mark) const { return Chattr(std::string("+") + mark); }
  bool Clear() const { return Chattr("-ia"); }

 private:
  bool Chattr(const std::string& marks) const {
    return std::system(("chattr " + marks + " '" + path_ + "' 2>/dev/null").c_str()) == 0;
  }
  std::string path_;
};

// A message file no one may replace, root included (chattr +i, +a), stops
// the run with 75 before anything is written: no work file, no dot-lock
// left, and the line on standard error names the mark. With the mark
// gone the next run signs it.
TEST(SafetyTest, AnImmutableOrAppendOnlyFileStopsTheRunBeforeAnythingIsWritten) {
  struct Case {
    const char* mark;
    std::string_view cause;
  } cases[] = {
      {"i", "This file has the immutable attribute (chattr +i)."},
      {"a", "This file has the append-only attribute (chattr +a)."},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", Messages(3, true));
    ClearedMarks marks(dir / "MAIL.TXT");
    if (!marks.Set(c.mark)) {
      GTEST_SKIP() << "chattr +" << c.mark << " is refused here: it needs root, chattr and a file "
                   << "system that keeps the mark";
    }
    ToolRun run = RunIn(dir, {"20", "MAIL.TXT"}, 10);
    EXPECT_EQ(run.status, 2) << c.mark;
    const std::string line =
        "korva98: MAIL.TXT: " + ErrorLineText(err::kPathAccess, EnglishTexts()) + ": " + std::string(c.cause) + "\n";
    EXPECT_NE(run.errors.find(line), std::string::npos) << c.mark << "\n" << run.errors;
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), Messages(3, true)) << c.mark;
    EXPECT_EQ(dir.Names(), std::vector<std::string>({"MAIL.TXT", "korva.cfg"})) << c.mark;
    ASSERT_TRUE(marks.Clear()) << c.mark;
    run = RunIn(dir, {"20", "MAIL.TXT"}, 10);
    EXPECT_EQ(run.status, 0) << c.mark << "\n" << run.errors;
    EXPECT_EQ(dir.Bytes("MAIL.TXT").find("--\r\n"), std::string::npos) << c.mark;
    EXPECT_EQ(dir.Names(), std::vector<std::string>({"MAIL.TXT", "korva.cfg"})) << c.mark;
  }
}

void ExpectDiskFullHandled(const ScratchDir& dir, const ToolRun& run, const std::string& old_text) {
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_TRUE(Reported(run, err::kDiskFull)) << run.output;
  EXPECT_TRUE(dir.Bytes("MAIL.TXT") == old_text);
  EXPECT_FALSE(dir.Has("MAIL.tmp")) << "the partial work file keeps the disk full";
}

// Past the file-size limit a write fails like one to a full disk, instead
// of the signal killing the run without a word.
TEST(SafetyTest, TheFileSizeLimitIsAFullDisk) {
  const std::string old_text = Messages(20'000, false, "\r");  // about 1.4 MB
  ScratchDir dir;
  dir.Put("korva.cfg", kConfig);
  dir.Put("MAIL.TXT", old_text);
  ToolStart start = Start(dir.path(), {"20", "MAIL.TXT"});
  start.file_size_limit = 300'000;
  ExpectDiskFullHandled(dir, ToolProcess(start).Wait(20), old_text);
}

// A full disk gets its room back: the partial work file goes, so that the
// mail program's next save succeeds.
TEST(SafetyTest, AFullDiskGetsItsRoomBack) {
  ScratchDir dir;
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=512k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                 << "); the file-size limit case stands in for it";
  }
  const std::string old_text = Messages(4'500, false, "\r");  // about 320 KB
  dir.Put("korva.cfg", kConfig);
  dir.Put("MAIL.TXT", old_text);
  ExpectDiskFullHandled(dir, RunIn(dir, {"20", "MAIL.TXT"}), old_text);
  EXPECT_NO_THROW(dir.Put("SAVED.TXT", std::string(150'000, 'x')));
  umount2(dir.path().c_str(), MNT_DETACH);
}

// A symbolic link as the message file stays a link; the file it leads to
// gets the new text, through a work file beside it.
TEST(SafetyTest, ALinkedMessageFileStaysALink) {
  ScratchDir dir;
  ScratchDir store;
  dir.Put("korva.cfg", kConfig);
  store.MakeDir("box");
  store.Put("box/Real.txt", Messages(3, false, "\r"), 0600);
  ASSERT_EQ(symlink((store / "box/Real.txt").c_str(), (dir / "MAIL.TXT").c_str()), 0);
  ToolRun run = RunIn(dir, {"20", "MAIL.TXT"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(S_ISLNK(Lstat(dir / "MAIL.TXT").st_mode));
  EXPECT_EQ(store.Bytes("box/Real.txt"), Messages(3, false));
  EXPECT_EQ(store.Mode("box/Real.txt"), 0600u);
  EXPECT_FALSE(dir.Has("MAIL.tmp"));
  EXPECT_FALSE(store.Has("box/Real.tmp"));

  // The work file is made beside the file itself: a stale one there is
  // what the run meets.
  store.Put("box/Real.tmp", "held\n");
  const int fd = open((store / "box/Real.tmp").c_str(), O_RDWR);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  run = RunIn(dir, {"20", "MAIL.TXT"});
  close(fd);
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Reported(run, err::kWriteProtected)) << run.output;
}

// With names that differ only in case, the typed name (upper-cased on its
// way in) cannot tell which one is meant, even when it matches one exactly.
TEST(SafetyTest, NamesDifferingOnlyInCaseAreRefused) {
  struct Case {
    std::string name;
    std::vector<std::string> files;
    std::string typed;
  } cases[] = {
      {"message file, typed in lower case", {"MAIL.TXT", "mail.txt"}, "mail.txt"},
      {"message file, typed as one of them", {"MAIL.TXT", "mail.txt"}, "MAIL.TXT"},
      {"korva.cfg", {"MAIL.TXT", "KORVA.CFG"}, "MAIL.TXT"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    for (const std::string& file : c.files) dir.Put(file, Messages(1, false, "\r"));
    ToolRun run = RunIn(dir, {"20", c.typed}, 10);
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_TRUE(Reported(run, err::kMalformedName)) << c.name << "\n" << run.output;
    for (const std::string& file : c.files) {
      EXPECT_EQ(dir.Bytes(file), Messages(1, false, "\r")) << c.name << " " << file;
    }
  }
}

// korva.cfg is never the message file, by its name in any case or under
// another name (a hard link): the run stops with 55 before anything is
// written, korva.cfg as it was and no work file or lock beside it.
TEST(SafetyTest, KorvaCfgIsNeverTheMessageFile) {
  // Blocks for each name the message file is given as.
  const std::string config = kConfig + CrLf({"KORVA", "DEF_SIGN", "--", "SIGN_01", "S1", "SIGN_END",
                                             "END", "LINK", "DEF_SIGN", "--", "END"});
  for (const char* typed : {"korva.cfg", "KORVA.CFG", "LINK.CFG"}) {
    ScratchDir dir;
    dir.Put("korva.cfg", config);
    ASSERT_EQ(link((dir / "korva.cfg").c_str(), (dir / "LINK.CFG").c_str()), 0);
    ToolRun run = RunIn(dir, {"20", typed}, 10);
    EXPECT_EQ(run.status, 2) << typed;
    EXPECT_TRUE(Reported(run, err::kFileAlreadyOpen)) << typed << "\n" << run.output;
    EXPECT_EQ(dir.Bytes("korva.cfg"), config) << typed;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"LINK.CFG", "korva.cfg"})) << typed;
  }
}

// After a fatal report the run waits for a key only when standard input
// and output are both its terminal, and an end of input typed ahead
// (Ctrl-D at the start of a line, as a closed input gives it) ends the wait.
TEST(SafetyTest, TheKeyWaitEndsAtTheEndOfInput) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminal here: " << std::strerror(errno);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  const std::string prompt = Sjis("何かキーを押してください");
  ScratchDir dir;  // no korva.cfg: a fatal report
  for (bool output_on_terminal : {true, false}) {
    ToolStart start = Start(dir.path(), {"20", "MAIL.TXT"});
    start.terminal = terminal;
    start.terminal_output = output_on_terminal;
    start.job = TerminalJob::kForeground;
    ToolProcess tool(start);
    if (output_on_terminal) {
      ASSERT_EQ(write(master, "\x04", 1), 1);
    }
    ToolRun run = tool.Wait(5);
    EXPECT_EQ(run.status, 2) << (run.status == -1 ? "still waiting after 5 s" : run.output);
    std::string screen = run.output;
    char buffer[4096];
    fcntl(master, F_SETFL, O_NONBLOCK);
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) {
      screen.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(screen.find(prompt) != std::string::npos, output_on_terminal) << screen;
  }
  close(terminal);
  close(master);
}

}  // namespace
}  // namespace korva::testing
