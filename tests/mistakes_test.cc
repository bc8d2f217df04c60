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
const std::string kMessages = CrLf({"DW;FOO;x", "--", "/ES"});
const std::string kSeeCheck = "korva98: To see more: korva98 --check 20 MAIL.TXT";

std::vector<std::string> With(std::vector<std::string> lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

struct Mistake {
  std::string name;
  std::string config;    // bytes
  std::string messages;  // bytes
  std::string capacity;
  std::vector<std::string> check;   // --check's lines, UTF-8, the summary included
  int check_status;
  std::vector<std::string> errors;  // the real run's standard error, UTF-8
  int run_status;
};

// Every fixture is ASCII or Shift-JIS bytes; the texts are UTF-8 here and
// shown as Shift-JIS, as in the C locale.
TEST(MistakesTest, EachIsFoundAtItsLineAndARunToldItsCause) {
  const std::string utf8 = "\xE5\xB1\xB1";  // 山 in UTF-8
  const Mistake mistakes[] = {
      {"LF line ends in korva.cfg", "MAIL\nDEF_SIGN\n--\nSIGN_01\nS1\nSIGN_END\nEND\n", kMessages,
       "20",
       {"korva.cfg:1: error: The lines end in LF alone, and without CR the file is not split into lines. " + CrLfAdvice("korva.cfg"),
        "korva.cfg: warning: Block \"MAIL\" is missing from korva.cfg, which holds no block at all. "
        "(This follows from line 1.)",
        "Errors: 1, warnings: 1."},
       2,
       {"korva98: korva.cfg:1: The lines end in LF alone, and without CR the file is not split into lines. " + CrLfAdvice("korva.cfg"), kSeeCheck},
       1},
      {"LF line ends in the message file", Config(With(kSigned, {"END"})), "DW;FOO;x\n--\n/ES\n",
       "20",
       {"MAIL.TXT:1: error: " + LfOnlyRefusal("MAIL.TXT"), "Errors: 1, warnings: 0."},
       2,
       {"korva98: MAIL.TXT:1: " + LfOnlyRefusal("MAIL.TXT"), kSeeCheck},
       2},
      {"a lower-case end", Config(With(kSigned, {"end"})), kMessages, "20",
       {"korva.cfg:1: error: The block starting at \"MAIL\" is cut off by the end of the file.",
        "korva.cfg:7: warning: \"end\" is not END (the case of its letters differs). This line is skipped.",
        "Errors: 1, warnings: 1."},
       2,
       {"korva98: korva.cfg:7: \"end\" is not END (the case of its letters differs). This line is skipped.",
        kSeeCheck},
       1},
      {"a blank after END", Config(With(kSigned, {"END "})), kMessages, "20",
       {"korva.cfg:1: error: The block starting at \"MAIL\" is cut off by the end of the file.",
        "korva.cfg:7: warning: \"END \" is not END (blanks before or after it). This line is skipped.",
        "Errors: 1, warnings: 1."},
       2,
       {"korva98: korva.cfg:7: \"END \" is not END (blanks before or after it). This line is skipped.",
        kSeeCheck},
       1},
      {"a tab after END", Config(With(kSigned, {"END\t"})), kMessages, "20",
       {"korva.cfg:1: error: The block starting at \"MAIL\" is cut off by the end of the file.",
        "korva.cfg:7: warning: \"END\\t\" is not END (blanks before or after it). This line is skipped.",
        "Errors: 1, warnings: 1."},
       2,
       {"korva98: korva.cfg:7: \"END\\t\" is not END (blanks before or after it). This line is skipped.",
        kSeeCheck},
       1},
      {"a full-width END", Config(With(kSigned, {Sjis("ＥＮＤ")})), kMessages, "20",
       {"korva.cfg:1: error: The block starting at \"MAIL\" is cut off by the end of the file.",
        "korva.cfg:7: warning: \"ＥＮＤ\" is not END (it is written in full-width characters). This line is skipped.",
        "Errors: 1, warnings: 1."},
       2,
       {"korva98: korva.cfg:7: \"ＥＮＤ\" is not END (it is written in full-width characters). This line is skipped.",
        kSeeCheck},
       1},
      {"END after an entry of three lines",
       Config(With(kSigned, {"BOARD_01", "01FOO", "a", "b", "c", "END", "BOARD_END", "END"})),
       kMessages, "20",
       {"korva.cfg:1: error: The block starting at \"MAIL\" is cut off by the end of the file.",
        "korva.cfg:12: warning: \"END\" comes after an entry of three lines, so it is read as an entry header.",
        "korva.cfg:13: warning: \"BOARD_END\" is stored as a line of the entry, since it comes before END.",
        "Errors: 1, warnings: 2."},
       2,
       {"korva98: korva.cfg:12: \"END\" comes after an entry of three lines, so it is read as an entry header.",
        kSeeCheck},
       1},
      {"no BOARD_END", Config(With(kSigned, {"BOARD_01", "01FOO", "a", "END", "END"})), kMessages,
       "20",
       {"korva.cfg:11: error: \"END\" is read as an entry header, as there is no BOARD_END.(ERR=62)",
        "Errors: 1, warnings: 0."},
       2,
       {"korva98: korva.cfg:11: \"END\" is read as an entry header, as there is no BOARD_END.(ERR=62)", kSeeCheck},
       2},
      {"a full-width key", Config({Sjis("ＤＥＦ＿ＳＩＧＮ"), "--", "SIGN_01", "S1", "SIGN_END", "END"}),
       kMessages, "20",
       {"korva.cfg:1: warning: There is no DEF_SIGN, so every empty line of a body is replaced by a signature.",
        "korva.cfg:2: warning: \"ＤＥＦ＿ＳＩＧＮ\" is not DEF_SIGN (it is written in full-width characters). This line is skipped.",
        "MAIL.TXT: warning: No line of any body is empty, so no signature is inserted.",
        "Errors: 0, warnings: 3."},
       1,
       {"korva98: korva.cfg:2: \"ＤＥＦ＿ＳＩＧＮ\" is not DEF_SIGN (it is written in full-width characters). This line is skipped.",
        kSeeCheck, "korva98: MAIL.TXT: No line of any body is empty, so no signature is inserted."},
       0},
      {"a full-width section number", Config({"DEF_SIGN", "--", Sjis("SIGN_０１"), "S1", "SIGN_END", "END"}),
       kMessages, "20",
       {"korva.cfg:1: warning: There is no SIGN_ section, so no general signature is inserted.",
        "korva.cfg:4: warning: \"SIGN_０１\" is not SIGN_nn (it is written in full-width characters). This line is skipped.",
        "Errors: 0, warnings: 2."},
       1,
       {"korva98: korva.cfg:4: \"SIGN_０１\" is not SIGN_nn (it is written in full-width characters). This line is skipped."},
       0},
      {"a section number of one digit", Config({"DEF_SIGN", "--", "SIGN_1", "S1", "SIGN_END", "END"}),
       kMessages, "20",
       {"korva.cfg:1: warning: There is no SIGN_ section, so no general signature is inserted.",
        "korva.cfg:4: warning: \"SIGN_1\" is not SIGN_nn (the number has two digits). This line is skipped.",
        "Errors: 0, warnings: 2."},
       1,
       {"korva98: korva.cfg:4: \"SIGN_1\" is not SIGN_nn (the number has two digits). This line is skipped."},
       0},
      {"a byte-order mark", "\xEF\xBB\xBF" + Config(With(kSigned, {"END"})), kMessages, "20",
       {"korva.cfg:1: error: The file starts with a UTF-8 byte-order mark. Save it without one.",
        "korva.cfg: warning: Block \"MAIL\" is missing from korva.cfg, which holds the blocks "
        "\"\\xEF\\xBB\\xBFMAIL\". (This follows from line 1.)",
        "Errors: 1, warnings: 1."},
       2,
       {"korva98: korva.cfg:1: The file starts with a UTF-8 byte-order mark. Save it without one.",
        kSeeCheck},
       1},
      {"two destinations on one LINE_ line",
       Config(With(kSigned, {"LINE_01", "BAR FOO", "LINE_END", "END"})), kMessages, "20",
       {"korva.cfg:8: warning: \"BAR FOO\" holds a blank. Names to leave out are one to a line (give each name a LINE_ section of its own).",
        "Errors: 0, warnings: 1."},
       1, {}, 0},
      {"a blank after the placeholder", Config({"DEF_SIGN", "-- ", "SIGN_01", "S1", "SIGN_END", "END"}),
       kMessages, "20",
       {"korva.cfg:3: warning: \"-- \" has blanks before or after it. A line of a body is replaced only when it is the same, blanks included.",
        "MAIL.TXT: warning: No line of any body is \"-- \", so no signature is inserted.",
        "Errors: 0, warnings: 2."},
       1,
       {"korva98: MAIL.TXT: No line of any body is \"-- \", so no signature is inserted."},
       0},
      {"a capacity of one character", Config(With(kSigned, {"END"})), kMessages, "5",
       {"korva98: error: The capacity is written with two characters (\"05\", not \"5\"). The file "
        "name starts at the fourth character, and is \"AIL.TXT\" now.",
        "korva.cfg: warning: Block \"AIL\" is missing from korva.cfg, which holds the blocks "
        "\"MAIL\". (This follows from the capacity.)",
        "Errors: 1, warnings: 1."},
       2,
       {"korva98: The capacity is written with two characters (\"05\", not \"5\"). The file name starts at the fourth character, and is \"AIL.TXT\" now.",
        "korva98: To see more: korva98 --check 5 MAIL.TXT"},
       1},
      {"a UTF-8 korva.cfg", Config({"DEF_SIGN", "--", "SIGN_01", utf8, "SIGN_END", "END"}),
       CrLf({"DW;FOO;x", Sjis("山"), "--", "/ES"}), "20",
       {"korva.cfg:5: warning: " + Utf8Advice("korva.cfg"),
        "korva.cfg:5: error: " + Utf8Clash(30, "MAIL.TXT", "korva.cfg"),
        "Errors: 1, warnings: 1."},
       2,
       {"korva98: korva.cfg:5: " + Utf8Clash(30, "MAIL.TXT", "korva.cfg"),
        kSeeCheck},
       2},
      {"both files UTF-8", Config({"DEF_SIGN", "--", "SIGN_01", utf8, "SIGN_END", "END"}),
       CrLf({"DW;FOO;x", utf8, "--", "/ES"}), "20",
       {"korva.cfg:5: warning: " + Utf8Advice("korva.cfg"), "MAIL.TXT:2: warning: " + Utf8Advice("MAIL.TXT"),
        "Errors: 0, warnings: 2."},
       1,
       {"korva98: korva.cfg: " + Utf8Advice("korva.cfg"), "korva98: MAIL.TXT: " + Utf8Advice("MAIL.TXT")},
       0},
      {"a blank after /ES", Config(With(kSigned, {"END"})), CrLf({"DW;FOO;x", "--", "/ES "}), "20",
       {"MAIL.TXT:1: error: The body is cut off by the end of the file before its /ES.(ERR=62)",
        "MAIL.TXT:3: warning: \"/ES \" is not /ES (blanks before or after it). The body goes on.",
        "Errors: 1, warnings: 1."},
       2,
       {"korva98: MAIL.TXT:3: \"/ES \" is not /ES (blanks before or after it). The body goes on.", kSeeCheck},
       2},
  };
  for (const Mistake& m : mistakes) {
    SCOPED_TRACE(m.name);
    ScratchDir dir;
    dir.Put("korva.cfg", m.config);
    dir.Put("MAIL.TXT", m.messages);
    ToolRun check = RunTool(dir, {"--check", m.capacity, "MAIL.TXT"});
    EXPECT_EQ(check.output, TextLines(m.check));
    EXPECT_EQ(check.status, m.check_status);
    EXPECT_EQ(check.errors, "");
    ToolRun run = RunTool(dir, {m.capacity, "MAIL.TXT"});
    EXPECT_EQ(run.errors, TextLines(m.errors));
    EXPECT_EQ(run.status, m.run_status);
    // Standard output is the screen as ever: it starts with the banner.
    EXPECT_EQ(run.output.substr(0, BannerScreen().size()), BannerScreen());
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
  EXPECT_EQ(run.errors, ErrorLine("korva98: MAIL.TXT: File not found(ERR=53)"));
}

}  // namespace
}  // namespace korva::testing
