// The whole program on Windows: what only a Windows host shows. The shared
// end-to-end tests (whole_program_test.cc, signing_test.cc) run here as well.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32_host.h"
#include "tests/test_support.h"
#include "tests/win32_test_support.h"
#include "tests/win32_wide.h"
#include "text/fatal_error.h"

namespace korva::testing {
namespace {

const std::string kMessages = CrLf({"DW;FOO;x", "hello", "/ES"});

// A block for `base` that copies every message as it is.
std::string PlainConfig(const std::string& base) {
  return CrLf({base, "DEF_SIGN", "--", "SIGN_01", "S1", "SIGN_END", "END", "NONE", "END"});
}

// The screen of a run that stopped with `code`, up to the address.
std::string Reported(const ToolRun& run, int code) {
  const std::size_t size = BannerScreen().size() + ReportStart(code).size();
  return run.output.substr(0, size);
}

TEST(Win32Korva98Test, ASecondRunAtTheSameTimeIsRefused) {
  ScratchDir dir;
  dir.Put("korva.cfg", PlainConfig("MAIL"));
  dir.Put("MAIL.TXT", kMessages);
  // The first run holds its work file open for writing, as a run does.
  Win32Host first_run(L"korva98.exe 20 MAIL.TXT");
  std::unique_ptr<OutputFile> held;
  ASSERT_EQ(first_run.CreateOutput(dir.path() + "\\MAIL.tmp", nullptr, &held), 0);
  ASSERT_EQ(held->Write("partial", 7), 0);

  ToolRun second = RunTool(dir, {"20", "mail.txt"});
  EXPECT_EQ(second.status, 2);
  EXPECT_EQ(Reported(second, 70), BannerScreen() + ReportStart(70)) << second.output;
  EXPECT_EQ(dir.Bytes("MAIL.TXT"), kMessages);

  // Written and closed, the work file is still held until it replaces.
  ASSERT_EQ(held->Close(), 0);
  EXPECT_EQ(RunTool(dir, {"20", "MAIL.TXT"}).status, 2);
  EXPECT_EQ(dir.Bytes("MAIL.tmp"), "partial");  // the refused runs emptied nothing

  held.reset();  // the first run ends without replacing: its work file goes
  EXPECT_FALSE(dir.Has("MAIL.tmp"));
  ToolRun later = RunTool(dir, {"20", "mail.txt"});
  EXPECT_EQ(later.status, 0) << later.output;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"MAIL.TXT", "korva.cfg"}));
}

// A mail program writing the message file shares it with readers only: a
// real run is kept out (70), a dry run and a check, which share it with
// writers too, read it.
TEST(Win32Korva98Test, RunsThatChangeNothingReadAFileBeingWritten) {
  ScratchDir dir;
  dir.Put("korva.cfg", PlainConfig("MAIL"));
  dir.Put("MAIL.TXT", kMessages);
  HANDLE writer = CreateFileW(Wide(dir.path() + "\\MAIL.TXT").c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  ToolRun dry = RunTool(dir, {"--dry-run", "20", "MAIL.TXT"});
  ToolRun check = RunTool(dir, {"--check", "20", "MAIL.TXT"});
  ToolRun real = RunTool(dir, {"20", "MAIL.TXT"});
  CloseHandle(writer);
  EXPECT_EQ(dry.status, 0) << dry.errors;
  EXPECT_EQ(dry.output, kMessages);
  // Its one finding: no body holds a placeholder.
  EXPECT_EQ(check.status, 1) << check.output;
  EXPECT_EQ(real.status, 2);
  EXPECT_EQ(Reported(real, 70), BannerScreen() + ReportStart(70)) << real.output;
  EXPECT_EQ(dir.Bytes("MAIL.TXT"), kMessages);
}

// A work file that no run holds is someone's, or what a killed run left:
// the run stops (58) and changes neither file.
TEST(Win32Korva98Test, AnExistingWorkFileStopsTheRun) {
  ScratchDir dir;
  dir.Put("korva.cfg", PlainConfig("MAIL"));
  dir.Put("MAIL.TXT", kMessages);
  dir.Put("mail.tmp", "the user's own");
  ToolRun run = RunTool(dir, {"20", "MAIL.TXT"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(Reported(run, 58), BannerScreen() + ReportStart(58)) << run.output;
  EXPECT_EQ(dir.Bytes("mail.tmp"), "the user's own");
  EXPECT_EQ(dir.Bytes("MAIL.TXT"), kMessages);
}

// NUL names the null device in any directory: not an ordinary file (75),
// and its work file name NUL.tmp is the device too.
TEST(Win32Korva98Test, TheNullDeviceIsNoMessageFile) {
  ScratchDir dir;
  dir.Put("korva.cfg", PlainConfig("NUL"));
  ToolRun run = RunTool(dir, {"20", "NUL"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(Reported(run, 75), BannerScreen() + ReportStart(75)) << run.output;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"korva.cfg"}));
}

// cmd's ">>" opens the file to append to its own way: a dry run appended
// into its message file or korva.cfg, under any of their names, is
// refused with 55 before a byte is written; into another file it appends
// the signed text.
TEST(Win32Korva98Test, ADryRunAppendedByCmdIntoItsOwnInputIsRefused) {
  struct Case {
    std::string output;  // as typed after ">>"
    std::string refused;  // the input named on standard error, "" when none is
  } cases[] = {
      {"MAIL.TXT", "MAIL.TXT"},
      {"mail.txt", "MAIL.TXT"},
      {"HARD.TXT", "MAIL.TXT"},  // a hard link to it
      {"KORVA.CFG", "korva.cfg"},
      {"OUT.TXT", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    ScratchDir dir;
    dir.Put("korva.cfg", PlainConfig("MAIL"));
    dir.Put("MAIL.TXT", kMessages);
    ASSERT_TRUE(CreateHardLinkW(Wide(dir.path() + "\\HARD.TXT").c_str(),
                                Wide(dir.path() + "\\MAIL.TXT").c_str(), nullptr));
    ToolRun run = RunToolInCmd(dir, "--dry-run 20 MAIL.TXT >> " + c.output);
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), kMessages);
    EXPECT_EQ(dir.Bytes("korva.cfg"), PlainConfig("MAIL"));
    if (c.refused.empty()) {
      EXPECT_EQ(run.status, 0) << run.errors;
      EXPECT_EQ(dir.Bytes(c.output), kMessages);
    } else {
      EXPECT_EQ(run.status, 2) << run.errors;
      EXPECT_TRUE(run.errors.ends_with(ToolErrorLine(c.refused, SpokenError(55))))
          << run.errors;
    }
    EXPECT_FALSE(dir.Has("MAIL.tmp"));
  }
}

struct NameCase {
  std::string what;
  std::string directory;  // UTF-8, "" for the scratch directory itself
  std::string argument;   // UTF-8, as typed
};

TEST(Win32Korva98Test, ABackslashSecondByteDoesNotSplitTheName) {
  // 表 is 0x95 0x5C in CP932: its second byte is "\".
  const std::vector<NameCase> cases = {
      {"in the current directory", "", "表.TXT"},
      {"in a directory named with it", "表", "表\\表.TXT"},
      {"with slashes", "表", "表/表.txt"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const std::string where = c.directory.empty() ? "" : c.directory + "/";
    if (!c.directory.empty()) dir.MakeDir(c.directory);
    dir.Put(where + "korva.cfg", PlainConfig(Sjis("表")));
    dir.Put(where + "表.TXT", kMessages);
    ToolRun run = RunTool(dir, {"20", c.argument});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, BannerScreen());
    EXPECT_EQ(dir.Names(c.directory), (std::vector<std::string>{"korva.cfg", "表.TXT"}));
    EXPECT_EQ(dir.Bytes(where + "表.TXT"), kMessages);
  }
}

TEST(Win32Korva98Test, DriveLettersNameRealDrives) {
  ScratchDir dir;
  dir.Put("korva.cfg", PlainConfig("MAIL"));
  dir.Put("MAIL.TXT", "DW;FOO;x\rhello\r/ES");
  // The scratch directory's full name starts with the drive it is on.
  ASSERT_EQ(dir.path()[1], ':');
  ToolRun run = RunTool(dir, {"20", dir.path() + "\\MAIL.TXT"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(dir.Bytes("MAIL.TXT"), kMessages);

  const DWORD drives = GetLogicalDrives();
  char missing = '\0';
  for (char letter = 'Y'; letter >= 'B' && !missing; --letter) {
    if ((drives & (1u << (letter - 'A'))) == 0) missing = letter;
  }
  ASSERT_NE(missing, '\0');
  for (const std::string& name : {std::string(1, missing) + ":\\DATA\\MAIL.TXT",
                                  std::string(1, missing) + ":MAIL.TXT"}) {
    ToolRun refused = RunTool(dir, {"20", name});
    EXPECT_EQ(refused.status, 2) << name;
    EXPECT_EQ(Reported(refused, 68), BannerScreen() + ReportStart(68)) << name;
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"MAIL.TXT", "korva.cfg"}));
}

// Wine runs in a Japanese locale, so the tool speaks the Japanese of the
// catalogue built into it: the line for an unknown option and --help's
// options, in CP932. Each is checked against the translation itself, so
// that an English text slipping through fails here.
TEST(Win32Korva98Test, TheTextsComeFromTheEmbeddedJapaneseCatalogue) {
  const Catalogue& japanese = JapaneseTexts();
  const std::string_view unknown = japanese.Translate("Unknown option.");
  ASSERT_NE(unknown, "Unknown option.");
  ScratchDir dir;
  ToolRun run = RunTool(dir, {"--x"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "korva98: --x: " + std::string(unknown) + "\r\n");

  ToolRun help = RunTool(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* id : {"Options:",
                         "  --check cc name    shows the mistakes in korva.cfg and the message file",
                         "  --dry-run cc name  shows the signed messages on standard output",
                         "  --help, -h, /?     shows this help", "  --version          shows the version",
                         "--check and --dry-run change no file.",
                         "korva.cfg is read from the message file's directory."}) {
    SCOPED_TRACE(id);
    const std::string line = "\r\n" + std::string(japanese.Translate(id)) + "\r\n";
    EXPECT_NE(japanese.Translate(id), id);
    EXPECT_NE(help.output.find(line), std::string::npos) << help.output;
    EXPECT_EQ(help.output.find(std::string("\r\n") + id + "\r\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace korva::testing
