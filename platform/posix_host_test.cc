#include "platform/posix_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver/outcome.h"
#include "tests/scratch_dir.h"
#include "text/fatal_error.h"
#include "text/messages.h"
#include "text/text_line.h"

namespace korva {
namespace {

struct ArgumentsCase {
  const char* codeset;
  std::vector<const char*> argv;
  int error;
  std::string text;
};

TEST(PosixHostArgumentsTest, ArgumentsJoinWithBlanksInCp932) {
  const std::vector<ArgumentsCase> cases = {
      {"UTF-8", {"korva98"}, 0, ""},
      {"UTF-8", {"korva98", "05", "/home/u/mail.txt"}, 0, "05 /home/u/mail.txt"},
      {"UTF-8", {"korva98", "20", "\xEF\xBD\x9E\xE3\x82\xBD.txt"}, 0, "20 \x81\x60\x83\x5C.txt"},
      {"UTF-8", {"korva98", "", "a"}, 0, " a"},
      {"UTF-8", {"korva98", "05", "caf\xC3\xA9.txt"}, err::kMalformedName, ""},
      {"UTF-8", {"korva98", "05", "\x83\x5C.txt"}, err::kMalformedName, ""},  // raw CP932
      {"ANSI_X3.4-1968", {"korva98", "05", "\x83\x5C.txt"}, 0, "05 \x83\x5C.txt"},
      {"SJIS", {"korva98", "\xFF\x85\x40"}, 0, "\xFF\x85\x40"},
  };
  for (const ArgumentsCase& c : cases) {
    PosixHost host(static_cast<int>(c.argv.size()), c.argv.data(), c.codeset);
    std::string text = "stale";
    EXPECT_EQ(host.CommandArguments(&text), c.error) << c.codeset << " " << c.text;
    if (c.error == 0) {
      EXPECT_EQ(text, c.text);
    }
  }
}

// A host in a UTF-8 locale with a scratch directory to work in; names are
// typed the way they reach the host, upper-cased.
class PosixHostTest : public testing::Test {
 protected:
  std::string Typed(std::string_view relative) const { return UpperCase(dir_ / relative); }

  // The work file is kept open by the test: let go before it replaced
  // anything, it would remove itself.
  int Create(const std::string& name, std::string_view bytes) {
    std::unique_ptr<OutputFile> file;
    if (int error = host_.CreateOutput(name, nullptr, &file)) return error;
    if (int error = file->Write(bytes.data(), bytes.size())) return error;
    int error = file->Close();
    outputs_.push_back(std::move(file));
    return error;
  }

  int ReadAll(const std::string& name, std::string* bytes, InputLock lock = InputLock::kShared) {
    std::unique_ptr<InputFile> file;
    if (int error = host_.OpenInput(name, lock, &file)) return error;
    bytes->clear();
    char buffer[7];  // small, so that reading takes several calls
    for (;;) {
      std::size_t count = 0;
      if (int error = file->Read(buffer, sizeof buffer, &count)) return error;
      if (count == 0) break;
      bytes->append(buffer, count);
    }
    EXPECT_EQ(file->Size(), static_cast<std::int64_t>(bytes->size()));
    return 0;
  }

  // Opens `target` to be replaced, as a run does, writes `bytes` to the
  // work file `work` and puts it in the place of `target`.
  int ReplaceWith(const std::string& work, std::string_view bytes, const std::string& target) {
    std::unique_ptr<InputFile> input;
    if (int error = host_.OpenInput(target, InputLock::kReplaced, &input)) return error;
    const std::shared_ptr<HeldFile> held = input->Held();
    std::unique_ptr<OutputFile> file;
    if (int error = host_.CreateOutput(work, held, &file)) return error;
    input.reset();  // closed as a run closes it; the hold stays
    if (int error = file->Write(bytes.data(), bytes.size())) return error;
    if (int error = file->Close()) return error;
    return file->Replace(*held);
  }

  FileIdentity Identity(const std::string& name) {
    FileIdentity identity;
    EXPECT_EQ(host_.Identify(name, &identity), 0) << name;
    return identity;
  }

  ScratchDir dir_;
  std::vector<std::unique_ptr<OutputFile>> outputs_;
  const char* argv_[1] = {"korva98"};
  PosixHost host_{1, argv_, "UTF-8"};
};

TEST_F(PosixHostTest, WrittenBytesReadBackUnchanged) {
  const std::string bytes("a\r\nb\nc\r\x1A\0\x83\x5C\xFF" "end", 15);
  ASSERT_EQ(Create(Typed("MAIL.TMP"), bytes), 0);
  EXPECT_EQ(dir_.Bytes("MAIL.TMP"), bytes);  // created under the name as given
  std::string read;
  ASSERT_EQ(ReadAll(Typed("mail.tmp"), &read), err::kWriteProtected);  // still held
  ASSERT_EQ(ReadAll(Typed("mail.tmp"), &read, InputLock::kNone), 0);
  EXPECT_EQ(read, bytes);
}

// An existing work-file name is someone's: a file no run holds gives 58,
// one a run holds 70, anything else 75, and none of them is touched.
TEST_F(PosixHostTest, CreateOutputNeverTouchesAnExistingFile) {
  dir_.Put("Mail.tmp", "the user's own");
  EXPECT_EQ(Create(Typed("MAIL.TMP"), "new"), err::kFileExists);
  EXPECT_EQ(dir_.Bytes("Mail.tmp"), "the user's own");
  EXPECT_FALSE(dir_.Has("MAIL.TMP"));

  ASSERT_EQ(Create(Typed("HELD.TMP"), "first"), 0);
  EXPECT_EQ(Create(Typed("held.tmp"), "second"), err::kWriteProtected);
  EXPECT_EQ(dir_.Bytes("HELD.TMP"), "first");

  ASSERT_EQ(mkfifo((dir_ / "FIFO.TMP").c_str(), 0600), 0);
  ASSERT_EQ(symlink("Mail.tmp", (dir_ / "LINK.TMP").c_str()), 0);
  ASSERT_EQ(symlink("NOWHERE", (dir_ / "DANGLING.TMP").c_str()), 0);
  for (const char* name : {"FIFO.TMP", "LINK.TMP", "DANGLING.TMP"}) {
    EXPECT_EQ(Create(Typed(name), "x"), err::kPathAccess) << name;
  }
  EXPECT_EQ(dir_.Bytes("Mail.tmp"), "the user's own");
  EXPECT_FALSE(dir_.Has("NOWHERE"));
}

// A work file let go before it replaced anything removes itself, but only
// while its name still names it.
TEST_F(PosixHostTest, AWorkFileLetGoBeforeTheReplaceRemovesItself) {
  {
    std::unique_ptr<OutputFile> file;
    ASSERT_EQ(host_.CreateOutput(Typed("MAIL.TMP"), nullptr, &file), 0);
    ASSERT_EQ(file->Write("x", 1), 0);
    EXPECT_TRUE(dir_.Has("MAIL.TMP"));
  }
  EXPECT_FALSE(dir_.Has("MAIL.TMP"));
  {
    std::unique_ptr<OutputFile> file;
    ASSERT_EQ(host_.CreateOutput(Typed("MAIL.TMP"), nullptr, &file), 0);
    ASSERT_EQ(file->Close(), 0);
    ASSERT_EQ(rename((dir_ / "MAIL.TMP").c_str(), (dir_ / "MOVED").c_str()), 0);
    dir_.Put("MAIL.TMP", "someone else's");
  }
  EXPECT_EQ(dir_.Bytes("MAIL.TMP"), "someone else's");
  EXPECT_TRUE(dir_.Has("MOVED"));
}

TEST_F(PosixHostTest, CreateOutputMakesUtf8NamesFromCp932) {
  ASSERT_EQ(Create(Typed("") + "\x83\x5C\x81\x60.TXT", "x"), 0);
  EXPECT_EQ(dir_.Bytes("\xE3\x82\xBD\xEF\xBD\x9E.TXT"), "x");
}

TEST_F(PosixHostTest, FilesInACp932LocaleKeepTheirBytes) {
  PosixHost host(1, argv_, "ANSI_X3.4-1968");
  std::unique_ptr<OutputFile> file;
  ASSERT_EQ(host.CreateOutput(Typed("") + "\x83\x5C.TXT", nullptr, &file), 0);
  ASSERT_EQ(file->Close(), 0);
  EXPECT_TRUE(dir_.Has("\x83\x5C.TXT"));
}

struct FailureCase {
  const char* what;
  bool output;           // CreateOutput, else OpenInput
  std::string relative;  // under the scratch directory; "" uses `name`
  std::string name;
  int error;
};

TEST_F(PosixHostTest, FailuresComeBackAsDosErrorNumbers) {
  dir_.MakeDir("data");
  dir_.Put("plain", "");
  const std::vector<FailureCase> cases = {
      {"missing file", false, "DATA/MISSING.TXT", "", err::kFileNotFound},
      {"missing directory part", false, "NODIR/MAIL.TXT", "", err::kPathNotFound},
      {"missing directory part on create", true, "NODIR\\MAIL.TMP", "", err::kPathNotFound},
      {"file used as a directory", false, "PLAIN/MAIL.TXT", "", err::kPathNotFound},
      {"directory opened as input", false, "DATA", "", err::kPathAccess},
      {"directory created as output", true, "DATA", "", err::kPathAccess},
      {"drive letter", false, "", "B:\\DATA\\MAIL.TXT", err::kDeviceUnavailable},
      {"empty name", false, "", "", err::kBadFileName},
      {"empty output name", true, "", "", err::kBadFileName},
      {"wildcard", true, "DATA\\*.TMP", "", err::kMalformedName},
      {"name without CP932 meaning", false, "\x85\x40", "", err::kMalformedName},
  };
  for (const FailureCase& c : cases) {
    const std::string name = c.relative.empty() ? c.name : Typed("") + c.relative;
    if (c.output) {
      std::unique_ptr<OutputFile> file;
      EXPECT_EQ(host_.CreateOutput(name, nullptr, &file), c.error) << c.what;
      EXPECT_EQ(file, nullptr) << c.what;
    } else {
      for (InputLock lock : {InputLock::kShared, InputLock::kNone}) {
        std::unique_ptr<InputFile> file;
        EXPECT_EQ(host_.OpenInput(name, lock, &file), c.error) << c.what;
        EXPECT_EQ(file, nullptr) << c.what;
      }
    }
  }
}

// Whether another program could lock `relative` for writing right now.
bool WriterCouldLock(const ScratchDir& dir, std::string_view relative) {
  const int fd = open((dir / relative).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return locked;
}

// A locked input keeps a writer out while it is open, and a writer's lock
// keeps it from opening (70); an unlocked one does neither, but is still
// refused when it is no ordinary file, at once.
TEST_F(PosixHostTest, AnInputIsLockedOnlyWhenAsked) {
  dir_.Put("MAIL.TXT", "text");
  for (InputLock lock : {InputLock::kShared, InputLock::kNone}) {
    const bool locks = lock == InputLock::kShared;
    std::unique_ptr<InputFile> file;
    ASSERT_EQ(host_.OpenInput(Typed("MAIL.TXT"), lock, &file), 0);
    EXPECT_EQ(WriterCouldLock(dir_, "MAIL.TXT"), !locks);
    file.reset();
    EXPECT_TRUE(WriterCouldLock(dir_, "MAIL.TXT"));

    const int writer = open((dir_ / "MAIL.TXT").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(flock(writer, LOCK_EX), 0);
    EXPECT_EQ(host_.OpenInput(Typed("MAIL.TXT"), lock, &file), locks ? err::kWriteProtected : 0);
    if (!locks) {
      char buffer[8];
      std::size_t count = 0;
      ASSERT_EQ(file->Read(buffer, sizeof buffer, &count), 0);
      EXPECT_EQ(std::string(buffer, count), "text");
    }
    close(writer);
  }
  // A FIFO without a writer would block an open that waits for one.
  ASSERT_EQ(mkfifo((dir_ / "FIFO").c_str(), 0600), 0);
  for (InputLock lock : {InputLock::kShared, InputLock::kNone}) {
    std::unique_ptr<InputFile> file;
    EXPECT_EQ(host_.OpenInput(Typed("FIFO"), lock, &file), err::kPathAccess);
  }
}

TEST_F(PosixHostTest, ReplaceKeepsTheTargetsNameAndModeBits) {
  dir_.Put("Mail.txt", "old", 0640);
  ASSERT_EQ(ReplaceWith(Typed("MAIL.TMP"), "new", Typed("MAIL.TXT")), 0);
  EXPECT_EQ(dir_.Bytes("Mail.txt"), "new");
  EXPECT_EQ(dir_.Mode("Mail.txt"), 0640u);
  EXPECT_FALSE(dir_.Has("MAIL.TMP"));
  EXPECT_FALSE(dir_.Has("MAIL.TXT"));
}

// The message file is as it was, so the work file goes.
TEST_F(PosixHostTest, ReplaceRefusesAReadOnlyTargetAndRemovesTheWorkFile) {
  dir_.Put("MAIL.TXT", "old", 0444);
  EXPECT_EQ(ReplaceWith(Typed("MAIL.TMP"), "new", Typed("MAIL.TXT")), err::kPathAccess);
  EXPECT_EQ(host_.TakeFailureCause().text, "This file has no write permission for its owner, so it was taken as read-only.");
  EXPECT_EQ(dir_.Bytes("MAIL.TXT"), "old");
  EXPECT_FALSE(dir_.Has("MAIL.TMP"));
}

// A cause names files in CP932, as the rest of its line: here the live
// dot-lock of a file whose name is UTF-8 on disk.
TEST_F(PosixHostTest, ACauseNamesFilesInCp932) {
  dir_.Put("\xE3\x82\xBD\xEF\xBD\x9E.TXT", "old");
  dir_.Put("\xE3\x82\xBD\xEF\xBD\x9E.TXT.lock", std::to_string(getpid()) + "\n");
  std::unique_ptr<InputFile> input;
  EXPECT_EQ(host_.OpenInput(Typed("") + "\x83\x5C\x81\x60.TXT", InputLock::kReplaced, &input),
            err::kWriteProtected);
  const std::string cause = host_.TakeFailureCause().text;
  EXPECT_NE(cause.find(dir_ / "\x83\x5C\x81\x60.TXT.lock"), std::string::npos) << cause;
  EXPECT_EQ(cause.find("\xE3\x82\xBD"), std::string::npos) << cause;
}

// A file that cannot be opened to be replaced leaves nothing behind: no
// dot-lock, no work file.
TEST_F(PosixHostTest, OpeningToReplaceFailsBeforeAnythingIsMade) {
  dir_.MakeDir("data");
  struct Case {
    const char* what;
    std::string name;
    int error;
  };
  const std::vector<Case> cases = {
      {"missing target", Typed("GONE.TXT"), err::kFileNotFound},
      {"target in a missing directory", Typed("NODIR/MAIL.TXT"), err::kPathNotFound},
      {"target is a directory", Typed("DATA"), err::kPathAccess},
      {"drive letter", "B:\\MAIL.TXT", err::kDeviceUnavailable},
      {"a name too long for its dot-lock", Typed(std::string(252, 'M')), err::kMalformedName},
      {"a name too long for the file system", Typed(std::string(300, 'M')), err::kMalformedName},
  };
  dir_.Put(std::string(252, 'M'), "old");
  for (const Case& c : cases) {
    std::unique_ptr<InputFile> input;
    EXPECT_EQ(host_.OpenInput(c.name, InputLock::kReplaced, &input), c.error) << c.what;
    EXPECT_EQ(dir_.Names(), std::vector<std::string>({std::string(252, 'M'), "data"})) << c.what;
  }
}

TEST_F(PosixHostTest, IdentifySeesOneFileUnderEveryNameForIt) {
  // Not there yet: the names alone must tell.
  EXPECT_TRUE(Identity(Typed("MAIL.TMP")).SameFileAs(Identity(dir_ / "mail.tmp")));
  EXPECT_FALSE(Identity(Typed("MAIL.TMP")).exists);

  dir_.Put("mail.tmp", "x");
  dir_.Put("other.tmp", "x");
  ASSERT_EQ(link((dir_ / "mail.tmp").c_str(), (dir_ / "hard").c_str()), 0);
  ASSERT_EQ(symlink("mail.tmp", (dir_ / "soft").c_str()), 0);
  const FileIdentity mail = Identity(Typed("MAIL.TMP"));
  EXPECT_TRUE(mail.exists);
  EXPECT_TRUE(mail.SameFileAs(Identity(dir_ / "mail.tmp")));
  EXPECT_TRUE(mail.SameFileAs(Identity(dir_ / "./mail.tmp")));
  EXPECT_TRUE(mail.SameFileAs(Identity(Typed("HARD"))));
  EXPECT_TRUE(mail.SameFileAs(Identity(Typed("SOFT"))));
  EXPECT_FALSE(mail.SameFileAs(Identity(Typed("OTHER.TMP"))));

  std::unique_ptr<InputFile> input;
  ASSERT_EQ(host_.OpenInput(Typed("HARD"), InputLock::kShared, &input), 0);
  EXPECT_TRUE(input->identity().SameFileAs(Identity(dir_ / "Mail.Tmp")));
  EXPECT_TRUE(input->identity().UnchangedSince(mail));
}

TEST_F(PosixHostTest, FollowLinksNamesTheFileAtTheEndOfTheLinks) {
  dir_.MakeDir("store/box");
  dir_.Put("store/box/Real.txt", "x");
  ASSERT_EQ(symlink("box/Real.txt", (dir_ / "store/near").c_str()), 0);  // relative
  ASSERT_EQ(symlink((dir_ / "store/near").c_str(), (dir_ / "far").c_str()), 0);
  ASSERT_EQ(symlink("loop2", (dir_ / "loop1").c_str()), 0);
  ASSERT_EQ(symlink("loop1", (dir_ / "loop2").c_str()), 0);
  std::string target;
  ASSERT_EQ(host_.FollowLinks(Typed("FAR"), &target), 0);
  std::string expected = dir_ / "store/box/Real.txt";
  for (char& c : expected) {
    if (c == '/') c = '\\';
  }
  EXPECT_EQ(target, expected);
  // Not a link, or not there: the name itself, byte for byte.
  for (const std::string& name : {Typed("STORE/BOX/REAL.TXT"), Typed("STORE\\MISSING.TXT")}) {
    ASSERT_EQ(host_.FollowLinks(name, &target), 0) << name;
    EXPECT_EQ(target, name);
  }
  EXPECT_EQ(host_.FollowLinks(Typed("LOOP1"), &target), err::kMalformedName);
}

// The file opened to be replaced tells where its open found it, whatever
// its link says later; the work file made for it lies there, and it alone
// replaces it.
TEST_F(PosixHostTest, TheHoldKeepsWhereTheOpenFoundTheFile) {
  dir_.MakeDir("real");
  dir_.MakeDir("other");
  dir_.Put("real/MAIL.TXT", "old");
  dir_.Put("other/MAIL.TXT", "other");
  ASSERT_EQ(symlink("real/MAIL.TXT", (dir_ / "MAIL.TXT").c_str()), 0);
  std::unique_ptr<InputFile> input;
  ASSERT_EQ(host_.OpenInput(Typed("MAIL.TXT"), InputLock::kReplaced, &input), 0);
  const std::shared_ptr<HeldFile> held = input->Held();
  ASSERT_TRUE(held);
  EXPECT_TRUE(held->identity().UnchangedSince(input->identity()));
  ASSERT_EQ(unlink((dir_ / "MAIL.TXT").c_str()), 0);
  ASSERT_EQ(symlink("other/MAIL.TXT", (dir_ / "MAIL.TXT").c_str()), 0);
  const auto dos = [](std::string path) {
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    return path;
  };
  std::string end;
  ASSERT_EQ(held->FollowLinks(&end), 0);
  EXPECT_EQ(end, dos(dir_ / "real/MAIL.TXT"));
  ASSERT_EQ(host_.FollowLinks(Typed("MAIL.TXT"), &end), 0);
  EXPECT_EQ(end, dos(dir_ / "other/MAIL.TXT"));
  // The work file made beside the file held replaces that file.
  std::unique_ptr<OutputFile> work;
  ASSERT_EQ(host_.CreateOutput(dos(UpperCase(dir_ / "real/MAIL.TMP")), held, &work), 0);
  ASSERT_EQ(work->Write("new", 3), 0);
  ASSERT_EQ(work->Close(), 0);
  input.reset();
  ASSERT_EQ(work->Replace(*held), 0);
  EXPECT_EQ(dir_.Bytes("real/MAIL.TXT"), "new");
  EXPECT_EQ(dir_.Bytes("other/MAIL.TXT"), "other");
}

TEST_F(PosixHostTest, IdentityNamesAreAbsoluteAndFolded) {
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  const FileIdentity relative = Identity("DATA\\.\\MAIL.TXT");
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(relative.folded_name, UpperCase(dir_ / "DATA/MAIL.TXT"));
  EXPECT_TRUE(relative.SameFileAs(Identity(dir_ / "data/mail.txt")));
}

TEST_F(PosixHostTest, ShowWritesCp932BytesToRedirectedOutput) {
  ScratchDir out;
  const std::string capture = out / "stdout";
  const int file = open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(file, 0);
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  ASSERT_EQ(dup2(file, STDOUT_FILENO), STDOUT_FILENO);
  const int shown = host_.Show("\x81\x60\x83\x5C\r\n");
  ASSERT_EQ(dup2(saved, STDOUT_FILENO), STDOUT_FILENO);
  close(saved);
  close(file);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(out.Bytes("stdout"), "\x81\x60\x83\x5C\r\n");
}

// What `write` puts on `fd` when it is a file and when it is a terminal
// (one that passes LF unchanged), as read back.
std::pair<std::string, std::string> WrittenToFileAndTerminal(int fd,
                                                             const std::function<void()>& write) {
  ScratchDir out;
  const std::string capture = out / "captured";
  const int file = open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  EXPECT_GE(file, 0);
  const int saved = dup(fd);
  dup2(file, fd);
  write();
  close(file);

  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(terminal, 0);
  EXPECT_EQ(grantpt(terminal), 0);
  EXPECT_EQ(unlockpt(terminal), 0);
  const int side = open(ptsname(terminal), O_RDWR | O_NOCTTY);
  EXPECT_GE(side, 0);
  termios raw;
  EXPECT_EQ(tcgetattr(side, &raw), 0);
  raw.c_oflag &= static_cast<tcflag_t>(~OPOST);  // no LF to CR LF on the way
  EXPECT_EQ(tcsetattr(side, TCSANOW, &raw), 0);
  dup2(side, fd);
  write();
  dup2(saved, fd);
  close(saved);
  close(side);
  char shown[256];
  const ssize_t got = read(terminal, shown, sizeof shown);
  close(terminal);
  return {out.Bytes("captured"), std::string(shown, static_cast<std::size_t>(std::max<ssize_t>(got, 0)))};
}

// Lines for people and tools follow the locale wherever they go: UTF-8 in
// a UTF-8 locale, redirected or not; the Shift-JIS bytes themselves in a
// Shift-JIS one (SHIFT_JIS has no ～ of CP932's, so they are not converted
// there); ASCII in any other, every byte beyond it as \xNN. The screen
// texts' lines keep their bytes there. Standard error ends a line in LF.
TEST(PosixHostTextTest, ErrorLinesAndTextFollowTheLocaleRedirectedOrNot) {
  // ファイル～
  const std::string sjis = "korva98: \x83t\x83@\x83" "C\x83\x8B\x81\x60";
  const std::string utf8 = "korva98: \u30D5\u30A1\u30A4\u30EB\uFF5E";
  const std::string ascii = "korva98: \\x83t\\x83@\\x83C\\x83\\x8B\\x81`";
  const struct {
    const char* codeset;
    std::string expected;
    std::string screen;  // of the screen texts' lines
  } cases[] = {
      {"UTF-8", utf8, utf8},
      {"utf8", utf8, utf8},
      {"SHIFT_JIS", sjis, sjis},
      {"SJIS", sjis, sjis},
      {"ANSI_X3.4-1968", ascii, sjis},
      {"EUC-JP", ascii, sjis},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codeset);
    const char* argv[] = {"korva98"};
    PosixHost host(1, argv, c.codeset);
    host.SetConventions(kConventions);  // as the driver tells them
    auto [file, terminal] = WrittenToFileAndTerminal(STDERR_FILENO, [&] { host.ShowErrorLine(sjis); });
    EXPECT_EQ(file, c.expected + "\n");
    EXPECT_EQ(terminal, c.expected + "\n");
    std::fflush(stdout);
    auto [text_file, text_terminal] =
        WrittenToFileAndTerminal(STDOUT_FILENO, [&] { EXPECT_EQ(host.ShowText(sjis + "\n"), 0); });
    EXPECT_EQ(text_file, c.expected + "\n");
    EXPECT_EQ(text_terminal, c.expected + "\n");
    auto [screen_file, screen_terminal] = WrittenToFileAndTerminal(
        STDOUT_FILENO, [&] { EXPECT_EQ(host.ShowScreenText(sjis + "\n"), 0); });
    EXPECT_EQ(screen_file, c.screen + "\n");
    EXPECT_EQ(screen_terminal, c.screen + "\n");
    auto [screen_error_file, screen_error_terminal] =
        WrittenToFileAndTerminal(STDERR_FILENO, [&] { host.ShowScreenErrorLine(sjis); });
    EXPECT_EQ(screen_error_file, c.screen + "\n");
    EXPECT_EQ(screen_error_terminal, c.screen + "\n");
  }
}

// Output that cannot be written is told to the caller.
TEST(PosixHostTextTest, AFailedWriteToStandardOutputGivesItsError) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  const char* argv[] = {"korva98"};
  PosixHost host(1, argv, "UTF-8");
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  dup2(full, STDOUT_FILENO);
  const int text = host.ShowText("korva98 0.15\n");
  const int screen = host.Show("\r\n");
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(full);
  EXPECT_EQ(text, err::kDiskFull);
  EXPECT_EQ(screen, err::kDiskFull);
}

TEST_F(PosixHostTest, NowReadsTheLocalTimeOfDay) {
  const std::time_t before = std::time(nullptr);
  const ClockReading now = host_.Now();
  std::tm local;
  ASSERT_NE(localtime_r(&before, &local), nullptr);
  const int expected = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  const int seconds = now.hour * 3600 + now.minute * 60 + now.second;
  EXPECT_GE((seconds - expected + 86400) % 86400, 0);
  EXPECT_LE((seconds - expected + 86400) % 86400, 2);
  EXPECT_GE(now.hundredths, 0);
  EXPECT_LE(now.hundredths, 99);
}

}  // namespace
}  // namespace korva
