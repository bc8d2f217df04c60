// korva98 --check and --dry-run, run as the user runs them: standard output
// and standard error apart, and the files left as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace korva::testing {
namespace {

// A finding of --check and its summary, CP932 in the language the tool
// speaks, built from the message ids.
std::string Finding(const std::string& place, bool error, const std::string& text) {
  return place + ": " + Spoken(error ? "error: %1$s" : "warning: %1$s", {text});
}
std::string Summary(int errors, int warnings) {
  return Spoken("Errors: %1$s, warnings: %2$s.", {std::to_string(errors), std::to_string(warnings)});
}
// `line` is not `key` by its spelling, and what becomes of it.
std::string Misspelt(const std::string& line, const char* key, const char* fate) {
  return SpokenPair(Spoken("%1$s is not %2$s (it is spelt otherwise).", {SpokenQuote(line), key}),
                    Spoken(fate));
}

// The screen lines of a run as standard error has them: CP932, LF.
std::string BannerOnStandardError() {
  return ErrorLine("") + ErrorLine(Sjis("ＲＹ専用マルチシグネチャ作成ツール　『ＫＯＲＶＡ』　ver0.15/98")) +
         ErrorLine("");
}

struct DryRunCase {
  std::string name;
  std::string config;
  std::string messages;
  std::string faketime;
};

// The same second, the same files: a dry run shows what the real run then
// writes, and changes nothing itself.
TEST(DryRunTest, ShowsWhatARunAtTheSameMomentWrites) {
  KORVA_NEEDS_FAKETIME();
  const std::vector<DryRunCase> cases = {
      {"the example at second 00", ExampleFile("korva.cfg"), ExampleFile("MAIL.TXT"),
       "2026-01-01 12:00:00"},
      {"the example at second 37", ExampleFile("korva.cfg"), ExampleFile("MAIL.TXT"),
       "2026-01-01 12:00:37"},
      {"line ends made CR LF", ExampleFile("korva.cfg"), "DW;NEWS;x\r--\r/ES\rlast",
       "2026-01-01 12:00:21"},
  };
  for (const DryRunCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Put("korva.cfg", c.config);
    dir.Put("MAIL.TXT", c.messages);
    ToolRun dry = RunTool(dir, {"--dry-run", "20", "MAIL.TXT"}, c.faketime);
    EXPECT_EQ(dry.status, 0);
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), c.messages);
    EXPECT_FALSE(dir.Has("MAIL.tmp"));
    EXPECT_EQ(dry.errors, BannerOnStandardError());

    ToolRun run = RunTool(dir, {"20", "MAIL.TXT"}, c.faketime);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dry.output, dir.Bytes("MAIL.TXT"));
    EXPECT_NE(dry.output, c.messages);
  }
}

TEST(DryRunTest, AFailureShowsWhatTheWorkFileWouldHold) {
  KORVA_NEEDS_FAKETIME();
  ScratchDir dir;
  dir.Put("korva.cfg", ExampleFile("korva.cfg"));
  const std::string messages = CrLf({"memo", "DW;FREE;x", "hello"});  // no /ES
  dir.Put("MAIL.TXT", messages);
  ToolRun dry = RunTool(dir, {"--dry-run", "20", "MAIL.TXT"}, "2026-01-01 12:00:07");
  EXPECT_EQ(dry.status, 2);
  EXPECT_EQ(dry.output, messages);
  const std::string report = BannerOnStandardError() + ErrorLine("") +
                             ErrorLine(Sjis("ファイルの終わりに達しました(ERR=62)")) +
                             "module=KORVA98  at address ";
  EXPECT_EQ(dry.errors.substr(0, report.size()), report) << dry.errors;
  EXPECT_FALSE(dir.Has("MAIL.tmp"));

  ToolRun run = RunTool(dir, {"20", "MAIL.TXT"}, "2026-01-01 12:00:07");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(dir.Bytes("MAIL.TXT"), messages);
  EXPECT_FALSE(dir.Has("MAIL.tmp"));
}

TEST(CheckRunTest, TheExampleHasNoFinding) {
  ScratchDir dir;
  dir.Put("korva.cfg", ExampleFile("korva.cfg"));
  dir.Put("MAIL.TXT", ExampleFile("MAIL.TXT"));
  ToolRun check = RunTool(dir, {"--check", "20", "MAIL.TXT"});
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.output, ToolLines({Summary(0, 0)}));
  EXPECT_EQ(check.errors, "");
  EXPECT_EQ(dir.Bytes("MAIL.TXT"), ExampleFile("MAIL.TXT"));
  EXPECT_FALSE(dir.Has("MAIL.tmp"));
}

// The worked --check example of the README, byte for byte as it is shown
// there.
TEST(CheckRunTest, TheReadmeWorkedExample) {
  ScratchDir dir;
  const std::string config =
      SjisLines({"MAIL", "DEF_SING", "--", "SIGN_01", "-- 山田 太郎", "SIGN_EDN", "SIGN_2",
                 "-- 山田 (RY)", "SIGN_END", "BOARD_01", "01NEWS", "[NEWS] 山田", "END",
                 "BORAD_END", "END"});
  dir.Put("korva.cfg", config);
  const std::string messages =
      SjisLines({"DW;NEWS;新製品の案内", "新しい版が出ました。", "--", "/ES"});
  dir.Put("MAIL.TXT", messages);
  ToolOptions options;
  options.cwd = dir.path();
  options.args = {"--check", "20", "MAIL.TXT"};
  options.locale = "C";  // the findings as Shift-JIS bytes
  ToolRun check = RunTool(options);
  EXPECT_EQ(check.status, 2);
  EXPECT_EQ(check.output,
            ToolLines({
                Finding("korva.cfg:1", true,
                        Spoken("The block starting at %1$s is cut off by the end of the file.",
                               {SpokenQuote("MAIL")})),
                Finding("korva.cfg:2", false, Misspelt("DEF_SING", "DEF_SIGN", "This line is skipped.")),
                Finding("korva.cfg:6", false,
                        Misspelt("SIGN_EDN", "SIGN_END", "It is stored as a line of the signature.")),
                Finding("korva.cfg:7", false,
                        Spoken("%1$s is stored as a line of the signature, since it comes before %2$s.",
                               {SpokenQuote("SIGN_2"), "SIGN_END"})),
                Finding("korva.cfg:8", false,
                        Spoken("A signature has three lines at most, so this line is not used.")),
                Finding("korva.cfg:14", false,
                        Misspelt("BORAD_END", "BOARD_END", "It is read as an entry header.")),
                Summary(1, 5),
            }));
  EXPECT_EQ(check.errors, "");
  EXPECT_EQ(dir.Bytes("korva.cfg"), config);
  EXPECT_EQ(dir.Bytes("MAIL.TXT"), messages);
  EXPECT_FALSE(dir.Has("MAIL.tmp"));

  // With the spellings mended there is nothing left to find.
  dir.Put("korva.cfg", SjisLines({"MAIL", "DEF_SIGN", "--", "SIGN_01", "-- 山田 太郎", "SIGN_END",
                                  "SIGN_02", "-- 山田 (RY)", "SIGN_END", "BOARD_01", "01NEWS",
                                  "[NEWS] 山田", "END", "BOARD_END", "END"}));
  check = RunTool(options);
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.output, ToolLines({Summary(0, 0)}));
}

// What a run refuses is an error of --check, at the file and line it is
// met, with the byte (counted from 1) as the run's standard-error line has
// it; what a run accepts is none.
TEST(CheckRunTest, ErrorsWhereARunRefusesTheFiles) {
  struct Case {
    std::string name;
    std::string config;
    std::string messages;
    std::vector<std::string> findings;  // CP932, the summary line included
    int status;
  } cases[] = {
      {"a NUL", ExampleFile("korva.cfg"), std::string("DW;NEWS;x\r\n-\0-\r\n/ES\r\n", 21),
       {Finding("MAIL.TXT:2", true, Spoken("Byte %1$s is a NUL character.", {"13"}) + "(ERR=75)"),
        Summary(1, 0)},
       2},
      {"text after 0x1A", ExampleFile("korva.cfg"),
       "DW;NEWS;x\r\n--\r\n/ES\r\n\x1A" + ExampleFile("MAIL.TXT"),
       {Finding("MAIL.TXT:4", true,
                Spoken("Byte %1$s, after the 0x1A that ends the file, holds text.", {"22"}) + "(ERR=75)"),
        Summary(1, 0)},
       2},
      {"a UTF-8 korva.cfg", CrLf({"MAIL", "DEF_SIGN", "--", "SIGN_01", "-- 山田", "SIGN_END", "END"}),
       ExampleFile("MAIL.TXT"),
       {Finding("korva.cfg:5", false, Utf8Advice("korva.cfg", ToolWording())),
        Finding("korva.cfg:5", true, Utf8Clash(33, "MAIL.TXT", "korva.cfg", ToolWording())),
        Summary(1, 1)},
       2},
      {"a UTF-8 message file", ExampleFile("korva.cfg"), CrLf({"memo", "DW;NEWS;新製品", "--", "/ES"}),
       {Finding("MAIL.TXT:2", false, Utf8Advice("MAIL.TXT", ToolWording())),
        Finding("MAIL.TXT:2", true, Utf8Clash(15, "korva.cfg", "MAIL.TXT", ToolWording())),
        Summary(1, 1)},
       2},
      {"0x1A and NUL padding", ExampleFile("korva.cfg"),
       ExampleFile("MAIL.TXT") + std::string("\x1A\0\x1A", 3), {Summary(0, 0)}, 0},
      {"half-width katakana in korva.cfg",
       CrLf({"MAIL", "DEF_SIGN", "--", "SIGN_01", "-- \xCF\xB7", "SIGN_END", "END"}),
       ExampleFile("MAIL.TXT"), {Summary(0, 0)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Put("korva.cfg", c.config);
    dir.Put("MAIL.TXT", c.messages);
    ToolRun check = RunTool(dir, {"--check", "20", "MAIL.TXT"});
    EXPECT_EQ(check.status, c.status);
    EXPECT_EQ(check.output, ToolLines(c.findings));
    EXPECT_EQ(check.errors, "");
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), c.messages);
    EXPECT_FALSE(dir.Has("MAIL.tmp"));
    // And the run ends as --check said.
    ToolRun run = RunTool(dir, {"20", "MAIL.TXT"});
    EXPECT_EQ(run.status, c.status);
  }
}

}  // namespace
}  // namespace korva::testing
