// The mistakes people make writing korva.cfg from the manual pages, each
// with what --check tells about it and what a real run tells on standard
// error: the cause where it is, and the way to see every finding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace korva::testing {
namespace {

// A block that loads, with `lines` in place of its body.
std::string Config(const std::vector<std::string>& lines) {
  std::vector<std::string> all = {"MAIL"};
  all.insert(all.end(), lines.begin(), lines.end());
  return CrLf(all);
}

const std::vector<std::string> kSigned = {"DEF_SIGN", "--", "SIGN_01", "S1", "SIGN_END"};
// One message whose body is the placeholder of kSigned alone. It holds no empty line, which is why
// the row without a DEF_SIGN also gets the finding about empty lines.
const std::string kMessages = CrLf({"DW;FOO;x", "--", "/ES"});
std::vector<std::string> With(std::vector<std::string> lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// The lines below are CP932 in the language the tool speaks, built from
// the message ids as the tool builds them.
std::string Error(const std::string& place, const std::string& text) {
  // `place` is a file with or without a line, as `korva.cfg:7` or `korva.cfg`, or the program's
  // name where the command line is at fault.
  return place + ": " + Spoken("error: %1$s", {text});
}
std::string Warning(const std::string& place, const std::string& text) {
  return place + ": " + Spoken("warning: %1$s", {text});
}
std::string Summary(int errors, int warnings) {
  return Spoken("Errors: %1$s, warnings: %2$s.", {std::to_string(errors), std::to_string(warnings)});
}
// A line of the real run's standard error.
std::string Said(const std::string& place, const std::string& text) {
  return "korva98: " + (place.empty() ? "" : place + ": ") + text;
}
std::string SeeCheck(const std::string& parameters) {
  // `parameters` is the command line as the run was given it, so the row with capacity 5 needs its
  // own and cannot use see_check.
  return Said("", Spoken("To see more: korva98 --check %1$s", {parameters}));
}
// `line` is not `key`, for `why`, so the line is skipped.
std::string Unlike(const std::string& line, const char* key, const char* why) {
  // `why` is a message id that takes the quoted line as %1$s and the key as %2$s. The second
  // sentence is fixed, so a line with another fate, such as the `/ES ` of es_blank, has its pair
  // built by hand.
  return SpokenPair(Spoken(why, {SpokenQuote(line), key}), Spoken("This line is skipped."));
}
std::string Missing(const std::string& block, const std::string& blocks, const std::string& cause) {
  const std::string missing =
      blocks.empty() ? Spoken("Block %1$s is missing from korva.cfg, which holds no block at all.",
                              {SpokenQuote(block)})
                     : Spoken("Block %1$s is missing from korva.cfg, which holds the blocks %2$s.",
                              {SpokenQuote(block), SpokenQuote(blocks)});
  return SpokenPair(missing, cause);
}
std::string CutBlock(const std::string& block) {
  return Spoken("The block starting at %1$s is cut off by the end of the file.", {SpokenQuote(block)});
}

// One pair of files, run twice in the same directory: with --check, and for real. The two are
// expected apart, since they differ in what they tell and in their status: a row with warnings
// alone has a check_status of 1 and a run_status of 0.
struct Mistake {
  std::string name;
  std::string config;    // bytes
  std::string messages;  // bytes
  std::string capacity;
  // In the order printed, since the whole output is compared at once: places in korva.cfg come
  // before those in MAIL.TXT, and the summary is last.
  std::vector<std::string> check;   // --check's lines, CP932, the summary included
  int check_status;
  std::vector<std::string> errors;  // the real run's standard error, CP932
  int run_status;
};

// Every fixture is ASCII or Shift-JIS bytes.
TEST(MistakesTest, EachIsFoundAtItsLineAndARunToldItsCause) {
  const std::string utf8 = "\xE5\xB1\xB1";  // 山 in UTF-8
  const Wording wording = ToolWording();
  const std::string see_check = SeeCheck("20 MAIL.TXT");
  const char* kCase = "%1$s is not %2$s (the case of its letters differs).";
  const char* kBlanks = "%1$s is not %2$s (blanks before or after it).";
  const char* kFullWidth = "%1$s is not %2$s (it is written in full-width characters).";
  const std::string lf_only = SpokenPair(
      Spoken("The lines end in LF alone, and without CR the file is not split into lines."),
      CrLfAdvice("korva.cfg", wording));
  const std::string bom = Spoken("The file starts with a UTF-8 byte-order mark. Save it without one.");
  // The command line is `5 MAIL.TXT`. Its fourth character is the A, as 5, the blank and M are the
  // first three, so the file name becomes AIL.TXT and the block looked for becomes AIL.
  const std::string capacity =
      Spoken("The capacity is written with two characters (%2$s, not %1$s). The file name starts at "
             "the fourth character, and is %3$s now.",
             {SpokenQuote("5"), SpokenQuote("05"), SpokenQuote("AIL.TXT")});
  const std::string three_lines =
      Spoken("%1$s comes after an entry of three lines, so it is read as an entry header.",
             {SpokenQuote("END")});
  const std::string no_board_end =
      Spoken("%1$s is read as an entry header, as there is no BOARD_END.", {SpokenQuote("END")}) + "(ERR=62)";
  const std::string no_empty_line = Spoken("No line of any body is empty, so no signature is inserted.");
  const std::string no_sign = Spoken("There is no SIGN_ section, so no general signature is inserted.");
  // The placeholder in this row is `--` with a blank, while the body has `--` without one, so
  // nothing matches.
  const std::string no_placeholder =
      Spoken("No line of any body is %1$s, so no signature is inserted.", {SpokenQuote("-- ")});
  const std::string full_width_def = Unlike(Sjis("ＤＥＦ＿ＳＩＧＮ"), "DEF_SIGN", kFullWidth);
  const std::string full_width_sign = Unlike(Sjis("SIGN_０１"), "SIGN_nn", kFullWidth);
  const std::string one_digit = Unlike("SIGN_1", "SIGN_nn", "%1$s is not %2$s (the number has two digits).");
  const std::string es_blank = SpokenPair(Spoken(kBlanks, {SpokenQuote("/ES "), "/ES"}),
                                          Spoken("The body goes on."));
  // run_status is 1 in the rows whose block is missing or reported as cut off, 2 in the other rows
  // that fail, and 0 in the rest.
  const Mistake mistakes[] = {
      {"LF line ends in korva.cfg", "MAIL\nDEF_SIGN\n--\nSIGN_01\nS1\nSIGN_END\nEND\n", kMessages,
       "20",
       {Error("korva.cfg:1", lf_only),
        Warning("korva.cfg", Missing("MAIL", "", Spoken("(This follows from line %1$s.)", {"1"}))),
        Summary(1, 1)},
       2,
       {Said("korva.cfg:1", lf_only), see_check},
       1},
      {"LF line ends in the message file", Config(With(kSigned, {"END"})), "DW;FOO;x\n--\n/ES\n",
       "20",
       {Error("MAIL.TXT:1", LfOnlyRefusal("MAIL.TXT", wording)), Summary(1, 0)},
       2,
       {Said("MAIL.TXT:1", LfOnlyRefusal("MAIL.TXT", wording)), see_check},
       2},
      {"a lower-case end", Config(With(kSigned, {"end"})), kMessages, "20",
       {Error("korva.cfg:1", CutBlock("MAIL")), Warning("korva.cfg:7", Unlike("end", "END", kCase)),
        Summary(1, 1)},
       2,
       {Said("korva.cfg:7", Unlike("end", "END", kCase)), see_check},
       1},
      {"a blank after END", Config(With(kSigned, {"END "})), kMessages, "20",
       {Error("korva.cfg:1", CutBlock("MAIL")), Warning("korva.cfg:7", Unlike("END ", "END", kBlanks)),
        Summary(1, 1)},
       2,
       {Said("korva.cfg:7", Unlike("END ", "END", kBlanks)), see_check},
       1},
      // The tab is shown as \t.
      {"a tab after END", Config(With(kSigned, {"END\t"})), kMessages, "20",
       {Error("korva.cfg:1", CutBlock("MAIL")), Warning("korva.cfg:7", Unlike("END\\t", "END", kBlanks)),
        Summary(1, 1)},
       2,
       {Said("korva.cfg:7", Unlike("END\\t", "END", kBlanks)), see_check},
       1},
      {"a full-width END", Config(With(kSigned, {Sjis("ＥＮＤ")})), kMessages, "20",
       {Error("korva.cfg:1", CutBlock("MAIL")),
        Warning("korva.cfg:7", Unlike(Sjis("ＥＮＤ"), "END", kFullWidth)), Summary(1, 1)},
       2,
       {Said("korva.cfg:7", Unlike(Sjis("ＥＮＤ"), "END", kFullWidth)), see_check},
       1},
      {"END after an entry of three lines",
       Config(With(kSigned, {"BOARD_01", "01FOO", "a", "b", "c", "END", "BOARD_END", "END"})),
       kMessages, "20",
       {Error("korva.cfg:1", CutBlock("MAIL")), Warning("korva.cfg:12", three_lines),
        Warning("korva.cfg:13", Spoken("%1$s is stored as a line of the entry, since it comes before %2$s.",
                                       {SpokenQuote("BOARD_END"), "END"})),
        Summary(1, 2)},
       2,
       {Said("korva.cfg:12", three_lines), see_check},
       1},
      {"no BOARD_END", Config(With(kSigned, {"BOARD_01", "01FOO", "a", "END", "END"})), kMessages,
       "20",
       {Error("korva.cfg:11", no_board_end), Summary(1, 0)},
       2,
       {Said("korva.cfg:11", no_board_end), see_check},
       2},
      {"a full-width key", Config({Sjis("ＤＥＦ＿ＳＩＧＮ"), "--", "SIGN_01", "S1", "SIGN_END", "END"}),
       kMessages, "20",
       {Warning("korva.cfg:1",
                Spoken("There is no DEF_SIGN, so every empty line of a body is replaced by a signature.")),
        Warning("korva.cfg:2", full_width_def), Warning("MAIL.TXT", no_empty_line), Summary(0, 3)},
       1,
       {Said("korva.cfg:2", full_width_def), see_check, Said("MAIL.TXT", no_empty_line)},
       0},
      {"a full-width section number", Config({"DEF_SIGN", "--", Sjis("SIGN_０１"), "S1", "SIGN_END", "END"}),
       kMessages, "20",
       {Warning("korva.cfg:1", no_sign), Warning("korva.cfg:4", full_width_sign), Summary(0, 2)},
       1,
       {Said("korva.cfg:4", full_width_sign)},
       0},
      {"a section number of one digit", Config({"DEF_SIGN", "--", "SIGN_1", "S1", "SIGN_END", "END"}),
       kMessages, "20",
       {Warning("korva.cfg:1", no_sign), Warning("korva.cfg:4", one_digit), Summary(0, 2)},
       1,
       {Said("korva.cfg:4", one_digit)},
       0},
      // The byte-order mark is shown as its bytes.
      {"a byte-order mark", "\xEF\xBB\xBF" + Config(With(kSigned, {"END"})), kMessages, "20",
       {Error("korva.cfg:1", bom),
        Warning("korva.cfg", Missing("MAIL", "\\xEF\\xBB\\xBFMAIL", Spoken("(This follows from line %1$s.)", {"1"}))),
        Summary(1, 1)},
       2,
       {Said("korva.cfg:1", bom), see_check},
       1},
      {"two destinations on one LINE_ line",
       Config(With(kSigned, {"LINE_01", "BAR FOO", "LINE_END", "END"})), kMessages, "20",
       {Warning("korva.cfg:8", Spoken("%1$s holds a blank. Names to leave out are one to a line (give "
                                      "each name a LINE_ section of its own).",
                                      {SpokenQuote("BAR FOO")})),
        Summary(0, 1)},
       1, {}, 0},
      {"a blank after the placeholder", Config({"DEF_SIGN", "-- ", "SIGN_01", "S1", "SIGN_END", "END"}),
       kMessages, "20",
       {Warning("korva.cfg:3", Spoken("%1$s has blanks before or after it. A line of a body is replaced "
                                      "only when it is the same, blanks included.",
                                      {SpokenQuote("-- ")})),
        Warning("MAIL.TXT", no_placeholder), Summary(0, 2)},
       1,
       {Said("MAIL.TXT", no_placeholder)},
       0},
      {"a capacity of one character", Config(With(kSigned, {"END"})), kMessages, "5",
       {Error("korva98", capacity),
        Warning("korva.cfg", Missing("AIL", "MAIL", Spoken("(This follows from the capacity.)"))),
        Summary(1, 1)},
       2,
       {Said("", capacity), SeeCheck("5 MAIL.TXT")},
       1},
      {"a UTF-8 korva.cfg", Config({"DEF_SIGN", "--", "SIGN_01", utf8, "SIGN_END", "END"}),
       CrLf({"DW;FOO;x", Sjis("山"), "--", "/ES"}), "20",
       {Warning("korva.cfg:5", Utf8Advice("korva.cfg", wording)),
        Error("korva.cfg:5", Utf8Clash(30, "MAIL.TXT", "korva.cfg", wording)), Summary(1, 1)},
       2,
       {Said("korva.cfg:5", Utf8Clash(30, "MAIL.TXT", "korva.cfg", wording)), see_check},
       2},
      {"both files UTF-8", Config({"DEF_SIGN", "--", "SIGN_01", utf8, "SIGN_END", "END"}),
       CrLf({"DW;FOO;x", utf8, "--", "/ES"}), "20",
       {Warning("korva.cfg:5", Utf8Advice("korva.cfg", wording)),
        Warning("MAIL.TXT:2", Utf8Advice("MAIL.TXT", wording)), Summary(0, 2)},
       1,
       {Said("korva.cfg", Utf8Advice("korva.cfg", wording)), Said("MAIL.TXT", Utf8Advice("MAIL.TXT", wording))},
       0},
      {"a blank after /ES", Config(With(kSigned, {"END"})), CrLf({"DW;FOO;x", "--", "/ES "}), "20",
       {Error("MAIL.TXT:1", Spoken("The body is cut off by the end of the file before its /ES.") + "(ERR=62)"),
        Warning("MAIL.TXT:3", es_blank), Summary(1, 1)},
       2,
       {Said("MAIL.TXT:3", es_blank), see_check},
       2},
  };
  for (const Mistake& m : mistakes) {
    SCOPED_TRACE(m.name);
    ScratchDir dir;
    dir.Put("korva.cfg", m.config);
    dir.Put("MAIL.TXT", m.messages);
    // --check comes first because it leaves the files alone, while the real run may rewrite
    // MAIL.TXT.
    ToolRun check = RunTool(dir, {"--check", m.capacity, "MAIL.TXT"});
    EXPECT_EQ(check.output, ToolLines(m.check));
    EXPECT_EQ(check.status, m.check_status);
    EXPECT_EQ(check.errors, "");
    ToolRun run = RunTool(dir, {m.capacity, "MAIL.TXT"});
    EXPECT_EQ(run.errors, ToolLines(m.errors));
    EXPECT_EQ(run.status, m.run_status);
    // Standard output is the screen as ever: it starts with the banner.
    EXPECT_EQ(run.output.substr(0, BannerScreen().size()), BannerScreen());
    // A failed run must leave the message file as it was and no work file beside it. After a
    // status of 0 the bytes may differ, so they are not compared.
    if (m.run_status != 0) {
      EXPECT_EQ(dir.Bytes("MAIL.TXT"), m.messages);
      EXPECT_EQ(dir.Names(), (std::vector<std::string>{"MAIL.TXT", "korva.cfg"}));
    }
  }
}

// A failure --check cannot see (here a message file that is missing) is
// told as it was, with no pointer to --check.
TEST(MistakesTest, AFailureOutsideTheFilesPointsNowhere) {
  ScratchDir dir;
  dir.Put("korva.cfg", Config(With(kSigned, {"END"})));
  ToolRun run = RunTool(dir, {"20", "MAIL.TXT"});
  EXPECT_EQ(run.status, 2);
  // Compared whole, so a pointer to --check after the line would fail the test.
  EXPECT_EQ(run.errors, ToolErrorLine("MAIL.TXT", SpokenError(53)));
}

}  // namespace
}  // namespace korva::testing
