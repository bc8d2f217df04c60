// The whole program, run as the user runs it: exit status, screen bytes and
// the files left behind.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/test_support.h"

namespace korva::testing {
namespace {

std::string UsageScreen() {
  std::ifstream in(KORVA_TEST_DATA "/usage-screen.sjis", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// --help: the banner and the usage (without its line on the current
// directory), the options, where korva.cfg is read, the copyright.
// --help: the banner and the usage keep the screen texts' bytes, the
// options are text for people in the language the tool speaks.
std::string HelpScreen() {
  std::string help;
  for (const char* line : {"", "ＲＹ専用マルチシグネチャ作成ツール　『ＫＯＲＶＡ』　ver0.15/98", "",
                           "　使い方：例）　B:\\ZUT\\TEXT>KORVA98 20 [path]QOF.TXT ﾘﾀｰﾝ", "",
                           "      ファイル名の前の数字は通常シグネチャ最大登録可能数です。",
                           "      01～99の数値を２桁で指定して下さい"}) {
    help += ErrorLine(Sjis(line));
  }
  for (const char* id : {"", "Options:",
                         "  --check cc name    shows the mistakes in korva.cfg and the message file",
                         "  --dry-run cc name  shows the signed messages on standard output",
                         "  --help, -h, /?     shows this help",
                         "  --version          shows the version",
                         "--check and --dry-run change no file.", "",
                         "korva.cfg is read from the message file's directory."}) {
    help += ErrorLine(ToolText(*id ? Spoken(id) : ""));
  }
  return help + ErrorLine("Copyright (c) 2026 the korva98 authors");
}

// A block that copies every message as it is (no placeholder in them).
const std::string kPlainConfig = CrLf({"MAIL", "DEF_SIGN", "--", "SIGN_01", "S1", "SIGN_END", "END",
                                       "NONE", "END", "M*", "END"});
const std::string kMessages = CrLf({"DW;FOO;x", "hello", "/ES"});

TEST(WholeProgramTest, WithoutParametersShowsTheUsage) {
  ScratchDir dir;
  dir.Put("MAIL.TXT", kMessages);
  for (const char* locale : {"C", "C.UTF-8"}) {
    ToolOptions options;
    options.cwd = dir.path();
    options.locale = locale;
    for (auto args : {std::vector<std::string>{}, std::vector<std::string>{" ", "  "}}) {
      options.args = args;
      ToolRun run = RunTool(options);
      EXPECT_EQ(run.status, 0) << locale;
      // Redirected output stays Shift-JIS whatever the locale.
      EXPECT_EQ(run.output, UsageScreen()) << locale;
    }
  }
  EXPECT_EQ(dir.Bytes("MAIL.TXT"), kMessages);
  EXPECT_FALSE(dir.Has("MAIL.tmp"));
}

TEST(WholeProgramTest, OptionsAsTheFirstParameter) {
  const std::string unknown = ToolErrorLine("--x", Spoken("Unknown option."));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string output;
    std::string errors;
  } cases[] = {
      {{"--help"}, 0, HelpScreen(), ""},
      {{"-h"}, 0, HelpScreen(), ""},
      {{"/?"}, 0, HelpScreen(), ""},
      {{"--help", "20", "MAIL.TXT"}, 0, HelpScreen(), ""},
      {{"--version"}, 0, ErrorLine("korva98 " KORVA_VERSION), ""},
      {{"--x"}, 2, UsageScreen(), unknown},
      {{"--x", "20", "MAIL.TXT"}, 2, UsageScreen(), unknown},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Put("korva.cfg", kPlainConfig);
    dir.Put("MAIL.TXT", kMessages);
    ToolRun run = RunTool(dir, c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0];
    EXPECT_EQ(run.output, c.output) << c.args[0];
    EXPECT_EQ(run.errors, c.errors) << c.args[0];
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), kMessages) << c.args[0];
    EXPECT_FALSE(dir.Has("MAIL.tmp")) << c.args[0];
  }
}

struct FailureCase {
  std::string name;
  std::vector<std::string> args;
  bool with_config;
  int code;
  std::string file;  // named on standard error, "" when none
};

TEST(WholeProgramTest, FailuresAreReportedAndTouchNothing) {
  const std::vector<FailureCase> cases = {
      {"missing directory", {"20", "NODIR/MAIL.TXT"}, true, 76, "NODIR/korva.cfg"},
      {"missing configuration", {"20", "MAIL.TXT"}, false, 53, "korva.cfg"},
      {"unknown drive", {"20", "B:\\DATA\\MAIL.TXT"}, true, 68, "B:\\DATA\\korva.cfg"},
      // Named as typed when missing, else as on disk.
      {"missing message file", {"20", "none.txt"}, true, 53, "none.txt"},
      {"message file named like the work file", {"20", "MAIL.TMP"}, true, 55, "MAIL.TMP"},
      {"message file named like the work file, lower case", {"20", "mail.tmp"}, true, 55,
       "MAIL.TMP"},
      {"capacity below 0", {"-1", "MAIL.TXT"}, true, 9, ""},
      {"wildcard in the name", {"20", "M*.TXT"}, true, 64, "M*.TXT"},
  };
  for (const FailureCase& c : cases) {
    ScratchDir dir;
    if (c.with_config) dir.Put("korva.cfg", kPlainConfig);
    dir.Put("MAIL.TMP", kMessages);
    dir.Put("MAIL.TXT", kMessages);
    ToolRun run = RunTool(dir, c.args);
    EXPECT_EQ(run.status, 2) << c.name;
    std::string expected = BannerScreen() + ReportStart(c.code);
    EXPECT_EQ(run.output.substr(0, expected.size()), expected) << c.name << "\n" << run.output;
    EXPECT_EQ(run.output.size(), expected.size() + 11) << c.name;  // SSSS:OOOO CR LF
    EXPECT_EQ(run.errors, ToolErrorLine(c.file, SpokenError(c.code))) << c.name;
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), kMessages) << c.name;
    EXPECT_EQ(dir.Bytes("MAIL.TMP"), kMessages) << c.name;
    // No work file beside them (on POSIX a "MAIL.tmp" would be one more name).
    std::vector<std::string> names = {"MAIL.TMP", "MAIL.TXT"};
    if (c.with_config) names.push_back("korva.cfg");
    EXPECT_EQ(dir.Names(), names) << c.name;
    EXPECT_EQ(dir.Bytes("korva.cfg"), c.with_config ? kPlainConfig : "<missing>") << c.name;
  }
}

TEST(WholeProgramTest, TheSameFailureShowsTheSameAddress) {
  ScratchDir dir;
  ToolRun first = RunTool(dir, {"20", "MAIL.TXT"});
  ToolRun second = RunTool(dir, {"20", "OTHER.TXT"});
  EXPECT_EQ(first.status, 2);
  EXPECT_EQ(first.output, second.output);
}

TEST(WholeProgramTest, NoFileArgumentFailsOnTheEmptyName) {
  ScratchDir dir;
  // The empty base name matches the configuration's first empty line.
  dir.Put("korva.cfg", CrLf({"OTHER", "", "END"}));
  ToolRun run = RunTool(dir, {"20"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output.substr(0, BannerScreen().size() + ReportStart(52).size()),
            BannerScreen() + ReportStart(52));
  EXPECT_EQ(dir.Bytes("korva.cfg"), CrLf({"OTHER", "", "END"}));
}

// An option after the file becomes part of the file's name; the line for
// the file not found then says that options come first. Only a parameter
// after the file's counts.
TEST(WholeProgramTest, AnOptionAfterTheFileIsToldToComeFirst) {
  const std::string not_found = SpokenError(53);
  const std::string advised = not_found + ": " + Spoken("Options come before cc and the file name.");
  struct Case {
    std::vector<std::string> args;
    std::string file;  // as standard error names it
    std::string text;
  } cases[] = {
      {{"03", "OUTBOX.TXT", "--dry-run"}, "OUTBOX.TXT--dry-run", advised},
      {{"03", "OUTBOX.TXT", "-h"}, "OUTBOX.TXT-h", advised},
      {{"03", "OUTBOX.TXT", "x"}, "OUTBOX.TXTx", not_found},
      {{"03", "OUTBOX.TXT"}, "OUTBOX.TXT", not_found},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchDir dir;
    dir.Put("korva.cfg", CrLf({"OUTBOX", "END"}));
    ToolRun run = RunTool(dir, c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, ToolErrorLine(c.file, c.text));
  }
}

TEST(WholeProgramTest, RejectedConfigurationExitsOneAndTouchesNothing) {
  struct Case {
    std::string config;
    std::string file;   // the message file argument, in sub/
    std::string place;  // korva.cfg, and the line where there is one
    std::string reason;
  } cases[] = {
      {CrLf({"NEWS", "END"}), "sub/MAIL.TXT", "sub/korva.cfg",
       Spoken("Block %1$s is missing from korva.cfg, which holds the blocks %2$s.",
              {SpokenQuote("MAIL"), SpokenQuote("NEWS")})},
      {CrLf({"NEWS", "END", "mail", "SIGN_01", "a", "SIGN_END"}), "sub/mail.txt", "sub/korva.cfg:3",
       Spoken("The block starting at %1$s is cut off by the end of the file.", {SpokenQuote("mail")})},
      {CrLf({"MAIL", "BOARD_02", "01FOO", "a"}), "sub/MAIL.TXT", "sub/korva.cfg:3",
       Spoken("The entry starting at %1$s is cut off by the end of the file.", {SpokenQuote("01FOO")})},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.MakeDir("sub");
    dir.Put("sub/korva.cfg", c.config);
    dir.Put("sub/MAIL.TXT", kMessages);
    ToolRun run = RunTool(dir, {"20", c.file});
    SCOPED_TRACE(c.place + " for " + c.file);
    EXPECT_EQ(run.status, 1);
    // Standard output as ever; the reason goes to standard error.
    EXPECT_EQ(run.output, BannerScreen() + CrLf({Sjis("ＣＦＧファイルがおかしいです")}));
    // The finding --check gives, and the way to see them all.
    EXPECT_EQ(run.errors, ToolErrorLine(c.place, c.reason) +
                              ToolErrorLine("", Spoken("To see more: korva98 --check %1$s", {"20 " + c.file})));
    EXPECT_EQ(dir.Bytes("sub/MAIL.TXT"), kMessages);
    EXPECT_FALSE(dir.Has("sub/MAIL.tmp"));
  }
}

TEST(WholeProgramTest, ACompletedRunReplacesTheMessageFile) {
  ScratchDir dir;
  dir.Put("korva.cfg", kPlainConfig);
  dir.Put("MAIL.TXT", "DW;FOO;x\rhello\r\n/ES\rplain\nline\r\nlast", 0640);
  // 0640 on POSIX; Windows has only the read-only attribute (not set here).
  const unsigned mode = dir.Mode("MAIL.TXT");
  ToolRun run = RunTool(dir, {"20", "MAIL.TXT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, BannerScreen());
  EXPECT_EQ(dir.Bytes("MAIL.TXT"), CrLf({"DW;FOO;x", "hello", "/ES", "plain\nline", "last"}));
  EXPECT_EQ(dir.Mode("MAIL.TXT"), mode);
  EXPECT_FALSE(dir.Has("MAIL.tmp"));
}

TEST(WholeProgramTest, CapacityAtItsEnds) {
  // With LastSign 0 or 1 every draw gives row 1, so each output is fixed.
  const std::vector<std::string> kSign01 = {"SIGN_01", "S1", "SIGN_END"};
  const std::vector<std::string> kSign02 = {"SIGN_02", "S2", "SIGN_END"};
  // SIGN_01 last, so LastSign is 1 whatever SIGN_99 was accepted into.
  const std::vector<std::string> kSign99Then01 = {"SIGN_99", "S99", "SIGN_END", "SIGN_01", "S1",
                                                  "SIGN_END"};
  const std::string kSigned = CrLf({"DW;FOO;x", "S1", "/ES"});
  const std::string kUnsigned = CrLf({"DW;FOO;x", "/ES"});
  const std::string kRejected = CrLf({Sjis("ＣＦＧファイルがおかしいです")});
  const std::string kPlaceholder = CrLf({"DW;FOO;x", "--", "/ES"});
  struct Case {
    std::string capacity;
    std::vector<std::string> sections;
    int status;
    std::string messages_after;
  } cases[] = {
      // Capacity 0: the table has row 0 only, and the draw for the
      // placeholder gives row 1, so it is replaced by nothing.
      {"00", {}, 0, kUnsigned},
      {"00", kSign01, 1, kPlaceholder},
      {"01", kSign01, 0, kSigned},
      {"01", kSign02, 1, kPlaceholder},
      {"99", kSign99Then01, 0, kSigned},
      {"98", kSign99Then01, 1, kPlaceholder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity + " with " + std::to_string(c.sections.size()) + " lines");
    std::vector<std::string> config = {"MAIL", "DEF_SIGN", "--"};
    config.insert(config.end(), c.sections.begin(), c.sections.end());
    config.push_back("END");
    ScratchDir dir;
    dir.Put("korva.cfg", CrLf(config));
    dir.Put("MAIL.TXT", kPlaceholder);
    ToolRun run = RunTool(dir, {c.capacity, "MAIL.TXT"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, BannerScreen() + (c.status == 1 ? kRejected : ""));
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), c.messages_after);
    EXPECT_FALSE(dir.Has("MAIL.tmp"));
  }
}

TEST(WholeProgramTest, MessageLinesAtTheLengthLimit) {
  const std::string kConfig = CrLf({"MAIL", "END"});
  for (std::size_t length : {32766u, 32767u, 32768u}) {
    SCOPED_TRACE(length);
    const std::string messages = CrLf({"DW;FOO;x", std::string(length, 'x'), "/ES"});
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", messages);
    ToolRun run = RunTool(dir, {"20", "MAIL.TXT"});
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), messages);
    if (length <= 32767) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.output, BannerScreen());
      EXPECT_FALSE(dir.Has("MAIL.tmp"));
    } else {
      EXPECT_EQ(run.status, 2);
      const std::string expected = BannerScreen() + ReportStart(5);
      EXPECT_EQ(run.output.substr(0, expected.size()), expected);
    }
  }
}

TEST(WholeProgramTest, NamesAreFoundIgnoringCaseAndKeepTheirSpelling) {
  ScratchDir dir;
  dir.MakeDir("Data/Sub");
  dir.Put("Data/Sub/KORVA.CFG", kPlainConfig);
  dir.Put("Data/Sub/Mail.Txt", kMessages);
  ToolRun run = RunTool(dir, {"20", "data/sub/mail.txt"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(dir.Bytes("Data/Sub/Mail.Txt"), kMessages);
  EXPECT_EQ(dir.Names("Data/Sub"), (std::vector<std::string>{"KORVA.CFG", "Mail.Txt"}));
}

// Standard error and --check name a file as the user knows it: its
// directory as typed and the file as the lookup found it on disk, or as
// typed when it is not there. The screen report keeps its fixed form.
TEST(WholeProgramTest, FilesAreNamedAsTypedAndAsFoundOnDisk) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> files;  // under msgs/ and the top
    std::string argument;
    std::string place;  // the file as named, and the line where there is one
    std::string text;   // CP932, said on standard error and as --check's error
  } cases[] = {
      {"a directory typed, korva.cfg found as KORVA.CFG",
       {{"msgs/KORVA.CFG", CrLf({"NEWS", "END"})}, {"msgs/outbox.txt", kMessages}},
       "msgs/outbox.txt", "msgs/KORVA.CFG",
       Spoken("Block %1$s is missing from korva.cfg, which holds the blocks %2$s.",
              {SpokenQuote("OUTBOX"), SpokenQuote("NEWS")})},
      {"Mail.Txt typed, found as mail.txt",
       {{"korva.cfg", kPlainConfig}, {"mail.txt", CrLf({"DW;FOO;x", "--"})}},
       "Mail.Txt", "mail.txt:1",
       Spoken("The body is cut off by the end of the file before its /ES.") + "(ERR=62)"},
      {"a missing file, in a directory typed in another case",
       {{"msgs/korva.cfg", CrLf({"NONE", "END"})}},
       "Msgs/None.Txt", "Msgs/None.Txt", SpokenError(53)},
      // The other file of an encoding clash too.
      {"a UTF-8 korva.cfg beside Mail.Txt found as mail.txt",
       {{"korva.cfg", CrLf({"MAIL", "DEF_SIGN", "--", "SIGN_01", "-- \xE5\xB1\xB1", "SIGN_END", "END"})},
        {"mail.txt", CrLf({"DW;FOO;\x90\x56", "--", "/ES"})}},
       "Mail.Txt", "korva.cfg:5", Utf8Clash(33, "mail.txt", "korva.cfg", ToolWording())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.MakeDir("msgs");
    for (const auto& [name, bytes] : c.files) dir.Put(name, bytes);
    ToolRun run = RunTool(dir, {"20", c.argument});
    EXPECT_NE(run.status, 0);
    // Before the line pointing to --check, where there is one.
    const std::string run_line = ToolErrorLine(c.place, c.text);
    EXPECT_EQ(run.errors.substr(0, run_line.size()), run_line) << run.errors;
    ToolRun check = RunTool(dir, {"--check", "20", c.argument});
    EXPECT_EQ(check.status, 2);
    const std::string finding = ToolLines({c.place + ": " + Spoken("error: %1$s", {c.text})});
    EXPECT_NE(check.output.find(finding), std::string::npos) << check.output;
  }
}

TEST(WholeProgramTest, ReadOnlyMessageFileIsKeptAndNothingIsLeft) {
  ScratchDir dir;
  dir.Put("korva.cfg", kPlainConfig);
  dir.Put("MAIL.TXT", kMessages, 0444);
  ToolRun run = RunTool(dir, {"20", "MAIL.TXT"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output.substr(0, BannerScreen().size() + ReportStart(75).size()),
            BannerScreen() + ReportStart(75));
  EXPECT_EQ(dir.Bytes("MAIL.TXT"), kMessages);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"MAIL.TXT", "korva.cfg"}));
}

TEST(WholeProgramTest, ArgumentsAreConvertedFromTheLocale) {
  ScratchDir dir;
  std::string base = Sjis("メール");
  dir.Put("korva.cfg", CrLf({base, "END"}));
  dir.Put("メール.TXT", kMessages);
  ToolOptions options;
  options.cwd = dir.path();
  options.locale = "C.UTF-8";
  options.args = {"20", "メール.TXT"};
  ToolRun run = RunTool(options);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(dir.Bytes("メール.TXT"), kMessages);
  EXPECT_FALSE(dir.Has("メール.tmp") || dir.Has("\x83\x81\x81[\x83\x8B.tmp"));

  // A character Shift-JIS cannot hold stops the run before any file is opened.
  options.args = {"20", "\xF0\x9F\x98\x80.TXT"};
  run = RunTool(options);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output.substr(0, BannerScreen().size() + ReportStart(64).size()),
            BannerScreen() + ReportStart(64));
}

// What a run refuses to rewrite: a message file whose bytes it would lose,
// and signatures in another encoding than the message file's. The file is
// left as it was, and the standard-error line says what was met and at
// which byte (counted from 1).
TEST(WholeProgramTest, BytesThatWouldBeLostOrMixedStopTheRun) {
  // As an editor saves them today (this source is UTF-8).
  const std::string utf8_config =
      CrLf({"; 設定", "MAIL", "DEF_SIGN", "--", "SIGN_01", "-- 山田", "SIGN_END", "END"});
  const std::string utf8_messages = CrLf({"DW;NEWS;新製品の案内", "--", "/ES"});
  struct Case {
    std::string name;
    std::string config;
    std::string messages;
    std::string place;   // named on standard error: file and line
    std::string detail;  // CP932, "(ERR=75)" and any advice included
  } cases[] = {
      {"a NUL", ExampleFile("korva.cfg"), std::string("DW;NEWS;x\r\n-\0-\r\n/ES\r\n", 21),
       "MAIL.TXT:2", Spoken("Byte %1$s is a NUL character.", {"13"}) + "(ERR=75)"},
      // Two files joined by cat, the first ended by 0x1A.
      {"text after 0x1A", ExampleFile("korva.cfg"),
       "DW;NEWS;x\r\n--\r\n/ES\r\n\x1A" + ExampleFile("MAIL.TXT"), "MAIL.TXT:4",
       Spoken("Byte %1$s, after the 0x1A that ends the file, holds text.", {"22"}) + "(ERR=75)"},
      {"a UTF-8 korva.cfg", utf8_config, ExampleFile("MAIL.TXT"), "korva.cfg:1",
       Utf8Clash(3, "MAIL.TXT", "korva.cfg", ToolWording())},
      {"a UTF-8 message file", ExampleFile("korva.cfg"), utf8_messages, "MAIL.TXT:1",
       Utf8Clash(9, "korva.cfg", "MAIL.TXT", ToolWording())},
      {"a message file with the byte-order mark", ExampleFile("korva.cfg"),
       "\xEF\xBB\xBF" + CrLf({"DW;NEWS;x", "--", "/ES"}), "MAIL.TXT:1",
       Utf8Clash(1, "korva.cfg", "MAIL.TXT", ToolWording())},
      // As a Unix editor saves it: read as one line, it would be rewritten so.
      {"lines ended by LF alone", ExampleFile("korva.cfg"), "DW;NEWS;x\n--\n/ES\n", "MAIL.TXT:1",
       LfOnlyRefusal("MAIL.TXT", ToolWording())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Put("korva.cfg", c.config);
    dir.Put("MAIL.TXT", c.messages);
    ToolRun run = RunTool(dir, {"20", "MAIL.TXT"});
    EXPECT_EQ(run.status, 2);
    const std::string report = BannerScreen() + ReportStart(75);
    EXPECT_EQ(run.output.substr(0, report.size()), report);
    // What the file holds is told where it is, as --check tells it.
    EXPECT_EQ(run.errors, ToolErrorLine(c.place, c.detail) +
                              ToolErrorLine("", Spoken("To see more: korva98 --check %1$s", {"20 MAIL.TXT"})));
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), c.messages);
    EXPECT_EQ(dir.Bytes("korva.cfg"), c.config);
  }
}

TEST(WholeProgramTest, PaddingAndFilesThatCannotClashAreSigned) {
  const std::vector<std::string> kSigned = {"DW;NEWS;x", "-- sig", "/ES"};
  const std::string kPlaceholder = CrLf({"DW;NEWS;x", "--", "/ES"});
  auto config = [](const std::string& signature) {
    return CrLf({"MAIL", "DEF_SIGN", "--", "SIGN_01", signature, "SIGN_END", "END"});
  };
  const std::string utf8 = "\xE5\xB1\xB1";  // 山 in UTF-8
  struct Case {
    std::string name;
    std::string config;
    std::string messages;
    std::string signed_messages;
    std::string errors;
  } cases[] = {
      {"0x1A and NUL padding", config("-- sig"), kPlaceholder + std::string("\x1A\0\0\x1A\0", 5),
       CrLf(kSigned), ""},
      {"an ASCII korva.cfg, a UTF-8 message file", config("-- sig"),
       CrLf({"DW;NEWS;" + utf8, "--", "/ES"}), CrLf({"DW;NEWS;" + utf8, "-- sig", "/ES"}), ""},
      {"a UTF-8 korva.cfg, an ASCII message file", config("-- " + utf8), kPlaceholder,
       CrLf({"DW;NEWS;x", "-- " + utf8, "/ES"}), ""},
      // Signed, in UTF-8 where Shift-JIS is meant: each file's fix is told.
      {"both UTF-8", config("-- " + utf8), CrLf({"DW;NEWS;" + utf8, "--", "/ES"}),
       CrLf({"DW;NEWS;" + utf8, "-- " + utf8, "/ES"}),
       ToolErrorLine("korva.cfg", Utf8Advice("korva.cfg", ToolWording())) +
           ToolErrorLine("MAIL.TXT", Utf8Advice("MAIL.TXT", ToolWording()))},
      {"an LF inside lines ended by CR LF", config("-- sig"), CrLf({"DW;NEWS;x", "a\nb", "--", "/ES"}),
       CrLf({"DW;NEWS;x", "a\nb", "-- sig", "/ES"}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Put("korva.cfg", c.config);
    dir.Put("MAIL.TXT", c.messages);
    ToolRun run = RunTool(dir, {"20", "MAIL.TXT"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), c.signed_messages);
  }
}

// Pairs of half-width katakana can be valid two-byte UTF-8 (ﾏｷ is 0xCF
// 0xB7): a korva.cfg whose only text beyond ASCII is such pairs is
// Shift-JIS, and signs the Shift-JIS example.
TEST(WholeProgramTest, HalfWidthKatakanaPairsAreShiftJis) {
  const std::string example = ExampleFile("MAIL.TXT");
  for (std::string pair : {"\xCF\xB7", "\xC2\xA1", "\xC2\xBF", "\xDF\xA1", "\xDF\xBF", "\xA1\xDF"}) {
    SCOPED_TRACE(::testing::PrintToString(pair));
    ScratchDir dir;
    const std::string signature = "-- " + pair;
    dir.Put("korva.cfg", CrLf({"MAIL", "DEF_SIGN", "--", "SIGN_01", signature, "SIGN_END", "END"}));
    dir.Put("MAIL.TXT", example);
    ToolRun run = RunTool(dir, {"20", "MAIL.TXT"});
    EXPECT_EQ(run.status, 0) << run.errors;
    // Every placeholder of the example is in a body.
    std::string expected = example;
    for (std::size_t at = 0; (at = expected.find("\r\n--\r\n", at)) != std::string::npos;) {
      expected.replace(at + 2, 2, signature);
      at += 2 + signature.size();
    }
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), expected);
  }
}

}  // namespace
}  // namespace korva::testing
