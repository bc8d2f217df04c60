/*
 * Runs korva98 with --check on a host held in memory and compares its report and exit status with
 * what each test expects. Most tests are tables: a case gives korva.cfg and the message file as
 * bytes, Check performs the run, and RunCheckCases joins the expected findings with a summary line
 * that it counts from them. The comparison covers the complete report, so a missing, extra or
 * misplaced finding fails the case. Tests that need the Japanese texts, another message file name
 * or incomplete arguments set up the host themselves. Line numbers and byte offsets in the
 * expected texts depend on the exact layout that Block and kMessages build.
 */
#include "check/check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/fix_command.h"
#include "driver/korva98.h"
#include "tests/memory_host.h"
#include "tests/run_agreement.h"
#include "tests/test_support.h"

namespace korva {
namespace {

using testing::CrLf;
using testing::Sjis;
using testing::CrLfAdvice;
using testing::LfOnlyRefusal;
using testing::Utf8Clash;
using testing::Utf8Advice;

// A block with no finding of its own, with `lines` before its "END".
std::string Block(const std::vector<std::string>& lines) {
  std::vector<std::string> all = {"MAIL", "DEF_SIGN", "--", "SIGN_01", "S1", "SIGN_END"};
  all.insert(all.end(), lines.begin(), lines.end());
  all.push_back("END");
  return CrLf(all);
}

// One body that is closed and holds the placeholder, so it adds no finding when the block has "--"
// after DEF_SIGN. Its length matters too: 10 + 4 + 5 = 19 bytes, so a 0x1A appended to it is byte
// 20 and text after that starts at byte 21.
const std::string kMessages = CrLf({"DW;FOO;x", "--", "/ES"});

// One run and its expected outcome. The tables fill the members by position, so a case that wants
// the default messages still has to write kMessages, while the capacity, being last, can be left
// out.
struct CheckCase {
  // Put into the trace of a failing check, which is how a failure inside the shared loop is tied
  // to its row.
  std::string name;
  std::string config;  // korva.cfg; "<none>" for no file
  std::string messages = kMessages;
  std::vector<std::string> findings;  // UTF-8, without the summary line
  // 0 when nothing is found, 1 when there are warnings alone, 2 as soon as one finding is an
  // error.
  int status;
  // Kept as text because the number of characters counts: "05" is a capacity of 5, while "5"
  // shifts the place where the file name is taken from.
  std::string capacity = "20";
};

// What a run leaves to compare: its exit status and the bytes it showed, still in Shift-JIS.
struct CheckResult {
  int status;
  std::string shown;
};

// Does one run on a fresh host, so no file or output carries over from another case. The checks in
// here are non-fatal: when one fails, the result is still returned and compared by the caller.
CheckResult Check(const CheckCase& c) {
  MemoryHost host;
  // The message file's name also selects the block: MAIL.TXT makes the run look for the block
  // "MAIL", which is why the configurations in the tables are built around that name.
  host.arguments = "--check " + c.capacity + " MAIL.TXT";
  // Leaving the file out differs from storing an empty one: the first gives "File not
  // found(ERR=53)", the second "The file is empty.(ERR=62)".
  if (c.config != "<none>") host.Put("korva.cfg", c.config);
  host.Put("MAIL.TXT", c.messages);
  int status = RunKorva98(host);
  // Nothing is created or changed.
  EXPECT_EQ(host.Bytes("MAIL.TXT"), c.messages);
  // A run that writes would show up here as a new file even if the message file kept its bytes.
  EXPECT_FALSE(host.Has("MAIL.tmp"));
  // Holds for failing cases as well: under --check the failure is reported among the findings in
  // host.shown, and the error output stays empty.
  EXPECT_EQ(host.errors, "");
  return {status, host.shown};
}

// Lines each ended by LF, as findings are.
std::string Lf(const std::vector<std::string>& lines) {
  // The last line gets its LF too, so an empty list gives an empty string, and a report ends in LF
  // after its summary.
  std::string joined;
  for (const std::string& line : lines) joined += line + "\n";
  return joined;
}

// The English summary that closes the report. It is there even when nothing was found, as "Errors:
// 0, warnings: 0.".
std::string Summary(int errors, int warnings) {
  return "Errors: " + std::to_string(errors) + ", warnings: " + std::to_string(warnings) + ".";
}

// Runs the cases one after the other and derives each summary from the listed findings, so a table
// never states the counts itself.
void RunCheckCases(const std::vector<CheckCase>& cases) {
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    CheckResult result = Check(c);
    int errors = 0;
    for (const std::string& finding : c.findings) {
      // The severity is read from the expected text, and the colons and blanks around the word
      // make both forms match: "korva.cfg:3: error: ..." with a line and "korva.cfg: error: ..."
      // without one. Whatever does not match is counted as a warning, so a mistyped severity in a
      // table also shows up as a wrong summary.
      if (finding.find(": error: ") != std::string::npos) ++errors;
    }
    std::vector<std::string> lines = c.findings;
    // For example, one error and one warning give size 2 and errors 1, hence "Errors: 1, warnings:
    // 1.".
    lines.push_back(Summary(errors, static_cast<int>(c.findings.size()) - errors));
    // The tables are in UTF-8 and the host receives Shift-JIS, so the expected text is converted
    // before comparing. This matters for findings that quote Japanese, such as the block name in
    // full-width letters; ASCII text stays as it is.
    EXPECT_EQ(result.shown, Sjis(Lf(lines)));
    EXPECT_EQ(result.status, c.status);
  }
}

// Each case holds exactly one error and exits with 2, since a run stops at its first failure. A
// warning beside the error points at the line that probably led to it, such as "ENDD" for a block
// that never ends.
TEST(CheckTest, ErrorsAreWhatMakesARunFail) {
  RunCheckCases({
      {"no block for the name, one with a blank after it",
       CrLf({"NEWS", "END", "MAIL ", "DEF_SIGN", "--", "END"}),
       kMessages,
       {"korva.cfg: error: Block \"MAIL\" is missing from korva.cfg, which holds the blocks \"NEWS\", \"MAIL \".",
        "korva.cfg:3: warning: \"MAIL \" is not MAIL (blanks before or after it). It does not name the block."},
       2},
      {"no block for the name, one with the extension, after comments",
       CrLf({"; comment", "MAIL.TXT", "DEF_SIGN", "--", "END", "; END", "NEWS", "END"}),
       kMessages,
       {"korva.cfg: error: Block \"MAIL\" is missing from korva.cfg, which holds the blocks \"MAIL.TXT\", \"NEWS\".",
        "korva.cfg:2: warning: \"MAIL.TXT\" is not MAIL (no extension is written). It does not name the block."},
       2},
      {"no block for the name, one in full-width letters",
       CrLf({Sjis("ＭＡＩＬ"), "DEF_SIGN", "--", "END"}),
       kMessages,
       {"korva.cfg: error: Block \"MAIL\" is missing from korva.cfg, which holds the blocks \"ＭＡＩＬ\".",
        "korva.cfg:1: warning: \"ＭＡＩＬ\" is not MAIL (it is written in full-width characters). It does not name the block."},
       2},
      {"the block name line is the last line", CrLf({"NEWS", "END", "MAIL"}), kMessages,
       {"korva.cfg:3: error: The block starting at \"MAIL\" is cut off by the end of the file."}, 2},
      {"a block without END", CrLf({"MAIL", "DEF_SIGN", "--", "SIGN_01", "S1", "SIGN_END"}),
       kMessages, {"korva.cfg:1: error: The block starting at \"MAIL\" is cut off by the end of the file."},
       2},
      {"a misspelt END at the end", Block({}).substr(0, Block({}).size() - 5) + "ENDD\r\n",
       kMessages,
       {"korva.cfg:1: error: The block starting at \"MAIL\" is cut off by the end of the file.",
        "korva.cfg:7: warning: \"ENDD\" is not END (it is spelt otherwise). This line is skipped."},
       2},
      {"a SIGN_ section cut off", CrLf({"MAIL", "DEF_SIGN", "--", "SIGN_01", "a", "b"}), kMessages,
       {"korva.cfg:4: error: The section starting at \"SIGN_01\" is cut off by the end of the file."}, 2},
      {"an entry cut off", CrLf({"MAIL", "DEF_SIGN", "--", "BOARD_01", "01FOO", "a"}), kMessages,
       {"korva.cfg:5: error: The entry starting at \"01FOO\" is cut off by the end of the file."}, 2},
      {"a LINE_ section cut off", CrLf({"MAIL", "DEF_SIGN", "--", "LINE_01", "BAR"}), kMessages,
       {"korva.cfg:4: error: The section starting at \"LINE_01\" is cut off by the end of the file."}, 2},
      {"the placeholder is the last line", CrLf({"MAIL", "DEF_SIGN", "--"}), kMessages,
       {"korva.cfg:3: error: The line after DEF_SIGN is the file's last line.(ERR=62)"}, 2},
      {"an entry header is the last line", CrLf({"MAIL", "DEF_SIGN", "--", "BOARD_01", "01FOO"}),
       kMessages, {"korva.cfg:5: error: The entry header \"01FOO\" is the file's last line.(ERR=62)"},
       2},
      {"BOARD_END is the last line",
       CrLf({"MAIL", "DEF_SIGN", "--", "BOARD_01", "01FOO", "a", "END", "Board_End"}), kMessages,
       {"korva.cfg:8: error: \"Board_End\" is the file's last line.(ERR=62)"}, 2},
      {"a SIGN_ section above the capacity", Block({"SIGN_06", "S6", "SIGN_END"}), kMessages,
       {"korva.cfg:7: error: \"SIGN_06\" is above the capacity of 5."}, 2, "05"},
      {"an entry number above 20", Block({"BOARD_01", "21FOO", "a", "END", "BOARD_END"}),
       kMessages, {"korva.cfg:8: error: The number of the entry header \"21FOO\" is outside 0 to 20."}, 2},
      {"a negative entry number", Block({"BOARD_01", "-1FOO", "a", "END", "BOARD_END"}),
       kMessages, {"korva.cfg:8: error: The number of the entry header \"-1FOO\" is outside 0 to 20."}, 2},
      {"a body without /ES", Block({}), CrLf({"memo", "DW;FOO;x", "hello", "--"}),
       {"MAIL.TXT:2: error: The body is cut off by the end of the file before its /ES.(ERR=62)"}, 2},
      {"an empty message file", Block({}), "",
       {"MAIL.TXT: error: The file is empty.(ERR=62)"}, 2},
      {"an empty korva.cfg", "", kMessages, {"korva.cfg: error: The file is empty.(ERR=62)"}, 2},
      {"a configuration line over 32767 bytes", Block({std::string(32768, 'x')}), kMessages,
       {"korva.cfg:7: error: The line is longer than 32767 bytes.(ERR=5)"}, 2},
      {"a message line over 32767 bytes", Block({}), CrLf({"x", std::string(32768, 'x')}),
       {"MAIL.TXT:2: error: The line is longer than 32767 bytes.(ERR=5)"}, 2},
      {"no korva.cfg", "<none>", kMessages,
       {"korva.cfg: error: File not found(ERR=53)"}, 2},
  });
}

// Most cases load and exit with 1. Three exit with 2: the two with LF-only line ends and the one
// whose block lies behind a 0x1A. In an LF-only korva.cfg nothing is split into lines, so the
// block cannot be found either; that finding is lowered to a warning and placed after its cause,
// although findings without a line otherwise come first in their file.
TEST(CheckTest, WarningsAreWhatLoadsButProbablyNotAsMeant) {
  RunCheckCases({
      {"LF-only line ends in the message file", Block({}), "DW;FOO;x\n--\n/ES\n",
       {"MAIL.TXT:1: error: " + LfOnlyRefusal("MAIL.TXT")},
       2},
      {"LF-only line ends in korva.cfg", "MAIL\nDEF_SIGN\n--\nEND\n", kMessages,
       {"korva.cfg:1: error: The lines end in LF alone, and without CR the file is not split into lines. " +
            CrLfAdvice("korva.cfg"),
        "korva.cfg: warning: Block \"MAIL\" is missing from korva.cfg, which holds no block at all. (This follows from line 1.)"},
       2},
      {"keys in the wrong case", Block({"end", "SIGN_02", "a", "Sign_End", "SIGN_END", "LINE_01",
                                        "BAR", "line_end", "LINE_END"}),
       kMessages,
       {"korva.cfg:7: warning: \"end\" is not END (the case of its letters differs). This line is skipped.",
        "korva.cfg:10: warning: \"Sign_End\" is not SIGN_END (the case of its letters differs). It is stored as a line of the signature.",
        "korva.cfg:14: warning: \"line_end\" is not LINE_END (the case of its letters differs). It is stored as a name to leave out."},
       1},
      {"a misspelt SIGN_END stores the next header too",
       Block({"SIGN_02", "S2", "SIGN_EDN", "BOARD_01", "01FOO", "F1", "END", "BOARD_END"}),
       kMessages,
       {"korva.cfg:9: warning: \"SIGN_EDN\" is not SIGN_END (it is spelt otherwise). It is stored as a line of the signature.",
        "korva.cfg:10: warning: \"BOARD_01\" is stored as a line of the signature, since it comes before SIGN_END."},
       1},
      {"a misspelt BOARD_END",
       Block({"BOARD_01", "01FOO", "F1", "END", "BORAD_END", "x", "END", "BOARD_END"}), kMessages,
       {"korva.cfg:11: warning: \"BORAD_END\" is not BOARD_END (it is spelt otherwise). It is read as an entry header."},
       1},
      {"a misspelt DEF_SIGN", CrLf({"MAIL", "DEF_SING", "--", "SIGN_01", "S1", "SIGN_END", "END"}),
       kMessages,
       {"korva.cfg:1: warning: There is no DEF_SIGN, so every empty line of a body is replaced by a signature.",
        "korva.cfg:2: warning: \"DEF_SING\" is not DEF_SIGN (it is spelt otherwise). This line is skipped.",
        "MAIL.TXT: warning: No line of any body is empty, so no signature is inserted."},
       1},
      {"headers that are not headers",
       Block({"SIGN_1", "SIGN_001", "BOARD_21", "LINE_11", "SIGN_01 ", " LINE_01", "SING_02"}),
       kMessages,
       {"korva.cfg:7: warning: \"SIGN_1\" is not SIGN_nn (the number has two digits). This line is skipped.",
        "korva.cfg:8: warning: \"SIGN_001\" is not SIGN_nn (the number has two digits). This line is skipped.",
        "korva.cfg:9: warning: \"BOARD_21\" is not BOARD_nn (the number is 01 to 20). This line is skipped.",
        "korva.cfg:10: warning: \"LINE_11\" is not LINE_nn (the number is 01 to 10). This line is skipped.",
        "korva.cfg:11: warning: \"SIGN_01 \" is not SIGN_nn (blanks before or after it). This line is skipped.",
        "korva.cfg:12: warning: \" LINE_01\" is not LINE_nn (blanks before or after it). This line is skipped.",
        "korva.cfg:13: warning: \"SING_02\" is not SIGN_nn (it is spelt otherwise). This line is skipped."},
       1},
      {"entry lines that look like keys",
       Block({"BOARD_01", "01FOO", "F1", "END ", "END", "02FOO", "F2", "BOARD_END", "END",
              "BOARD_END"}),
       kMessages,
       {"korva.cfg:10: warning: \"END \" is not END (blanks before or after it). It is stored as a line of the entry.",
        "korva.cfg:14: warning: \"BOARD_END\" is stored as a line of the entry, since it comes before END."},
       1},
      {"sections out of order",
       Block({"BOARD_05", "01X", "x", "END", "BOARD_END", "BOARD_02", "01Y", "y", "END",
              "BOARD_END"}),
       kMessages,
       {"korva.cfg:12: warning: \"BOARD_02\" is the section read last, so \"BOARD_05\" is not used."}, 1},
      {"gaps in the SIGN_ numbers", Block({"SIGN_03", "S3", "SIGN_END", "SIGN_06", "S6", "SIGN_END"}),
       kMessages,
       {"korva.cfg:10: warning: SIGN_02 is missing, so drawing it inserts no signature.",
        "korva.cfg:10: warning: SIGN_04 to SIGN_05 are missing, so drawing one of them inserts no signature."},
       1},
      {"a gap in a board's entries",
       Block({"BOARD_01", "01FOO", "F1", "END", "03FOO", "F3", "END", "BOARD_END"}), kMessages,
       {"korva.cfg:7: warning: Entry 02 of \"BOARD_01\" is missing, so drawing it inserts no signature."}, 1},
      {"no SIGN_ section at all", CrLf({"MAIL", "DEF_SIGN", "--", "END"}), kMessages,
       {"korva.cfg:1: warning: There is no SIGN_ section, so no general signature is inserted."}, 1},
      {"END after an entry of three lines",
       Block({"BOARD_01", "01FOO", "a", "b", "c", "END", "x", "END", "BOARD_END"}), kMessages,
       {"korva.cfg:12: warning: \"END\" comes after an entry of three lines, so it is read as an entry header."},
       1},
      {"a header read twice", Block({"SIGN_02", "S2", "SIGN_END", "SIGN_02", "T2", "SIGN_END"}),
       kMessages, {"korva.cfg:10: warning: \"SIGN_02\" is at line 7 too, and its lines are overwritten."}, 1},
      {"four lines in a SIGN_ section", Block({"SIGN_02", "a", "b", "c", "d", "SIGN_END"}),
       kMessages, {"korva.cfg:11: warning: A signature has three lines at most, so this line is not used."}, 1},
      {"no DEF_SIGN", CrLf({"MAIL", "SIGN_01", "S1", "SIGN_END", "END"}), kMessages,
       {"korva.cfg:1: warning: There is no DEF_SIGN, so every empty line of a body is replaced by a signature.",
        "MAIL.TXT: warning: No line of any body is empty, so no signature is inserted."},
       1},
      {"a block line that is not Shift-JIS", Block({"S\x82", "\xA0x", "\x81\x7F"}), kMessages,
       {"korva.cfg:7: warning: The line holds characters that are not Shift-JIS.",
        "korva.cfg:8: warning: The line holds characters that are not Shift-JIS.",
        "korva.cfg:9: warning: The line holds characters that are not Shift-JIS."},
       1},
      {"a message line that is not Shift-JIS", Block({}), CrLf({"DW;FOO;x", "\xFD", "--", "/ES"}),
       {"MAIL.TXT:2: warning: The line holds characters that are not Shift-JIS."}, 1},
      {"a block behind a 0x1A in korva.cfg", CrLf({"NEWS", "END"}) + "\x1A" + Block({}), kMessages,
       {"korva.cfg: error: Block \"MAIL\" is missing from korva.cfg, which holds the blocks \"NEWS\".",
        "korva.cfg:3: warning: Nothing after the 0x1A is read."},
       2},
      {"NUL bytes in korva.cfg", std::string("MAIL\r\nDEF_SIGN\r\n-\0-\r\nEND\r\n", 26), kMessages,
       {"korva.cfg:1: warning: There is no SIGN_ section, so no general signature is inserted.",
        "korva.cfg:3: warning: The line holds NUL characters, which are dropped."},
       1},
  });
}

// What the message file may not hold, and encodings that clash: errors
// with the line, and the byte (from 1) in the text, as the run's
// standard-error line has it.
TEST(CheckTest, ErrorsForBytesARunWouldLoseOrMix) {
  // These bytes also pass as Shift-JIS, E5 B1 as a pair and B1 as a half-width katakana, so a test
  // for valid Shift-JIS alone would not notice them. The cases therefore expect the advice on
  // UTF-8, not the warning about characters that are not Shift-JIS.
  const std::string utf8 = "\xE5\xB1\xB1";  // 山 in UTF-8
  // 8E cannot start a character in UTF-8, so a file with these bytes cannot be taken for UTF-8.
  const std::string sjis = "\x8E\x52";      // 山 in Shift-JIS
  const std::string utf8_config =
      CrLf({"MAIL", "DEF_SIGN", "--", "SIGN_01", utf8, "SIGN_END", "END"});
  const std::string sjis_config =
      CrLf({"MAIL", "DEF_SIGN", "--", "SIGN_01", sjis, "SIGN_END", "END"});
  // Kept in a variable because the same cases are used twice, first for the report and then for
  // the comparison with a run. A clash needs non-ASCII text in both files: two UTF-8 files, or one
  // beside a file in plain ASCII, give warnings and status 1. For the Shift-JIS korva.cfg, the
  // clash is at byte 15 of the message file, after 10 + 4 bytes.
  const std::vector<CheckCase> cases = {
      {"a NUL in the message file", Block({}), std::string("DW;FOO;x\r\n-\0-\r\n/ES\r\n", 20),
       {"MAIL.TXT:2: error: Byte 12 is a NUL character.(ERR=75)"}, 2},
      {"text after 0x1A", Block({}), kMessages + "\x1A" "DW;FOO;y\r\n",
       {"MAIL.TXT:4: error: Byte 21, after the 0x1A that ends the file, holds text.(ERR=75)"}, 2},
      {"text after a 0x1A inside a line", Block({}), "DW;FOO;x\r\n--\r\n/ES\x1Atail",
       {"MAIL.TXT:3: error: Byte 19, after the 0x1A that ends the file, holds text.(ERR=75)"}, 2},
      {"0x1A and NUL padding", Block({}), kMessages + std::string("\x1A\0\x1A\0", 4), {}, 0},
      {"a UTF-8 korva.cfg, a Shift-JIS message file", utf8_config,
       CrLf({"DW;FOO;x", sjis, "--", "/ES"}),
       {"korva.cfg:5: warning: " + Utf8Advice("korva.cfg"),
        "korva.cfg:5: error: " + Utf8Clash(30, "MAIL.TXT", "korva.cfg")},
       2},
      {"a Shift-JIS korva.cfg, a UTF-8 message file", sjis_config,
       CrLf({"DW;FOO;x", "--", utf8, "/ES"}),
       {"MAIL.TXT:3: warning: " + Utf8Advice("MAIL.TXT"),
        "MAIL.TXT:3: error: " + Utf8Clash(15, "korva.cfg", "MAIL.TXT")},
       2},
      {"a korva.cfg with the byte-order mark", "\xEF\xBB\xBF; UTF-8\r\n" + Block({}),
       CrLf({"DW;FOO;x", sjis, "--", "/ES"}),
       {"korva.cfg:1: warning: The file starts with a UTF-8 byte-order mark. Save it without one.",
        "korva.cfg:1: error: " + Utf8Clash(1, "MAIL.TXT", "korva.cfg")},
       2},
      {"both UTF-8", utf8_config, CrLf({"DW;FOO;x", utf8, "--", "/ES"}), {"korva.cfg:5: warning: " + Utf8Advice("korva.cfg"), "MAIL.TXT:2: warning: " + Utf8Advice("MAIL.TXT")}, 1},
      {"an ASCII korva.cfg, a UTF-8 message file", Block({}), CrLf({"DW;FOO;x", utf8, "--", "/ES"}),
       {"MAIL.TXT:2: warning: " + Utf8Advice("MAIL.TXT")}, 1},
      {"a UTF-8 korva.cfg, an ASCII message file", utf8_config, kMessages, {"korva.cfg:5: warning: " + Utf8Advice("korva.cfg")}, 1},
  };
  RunCheckCases(cases);
  // And each as a run: it fails exactly where --check finds an error.
  for (const CheckCase& c : cases) {
    // The configuration and the messages are handed over, but not the capacity, so cases in this
    // table keep the default one.
    for (const std::string& disagreement : RunDisagreements({c.config, c.messages})) {
      ADD_FAILURE() << c.name << ": " << disagreement;
    }
  }
}

// Findings come by file in the order they are read, korva.cfg first, and
// by line within each file: a later line of korva.cfg before an earlier
// one of the message file.
TEST(CheckTest, FindingsAreSortedByFileThenLine) {
  RunCheckCases({
      {"findings in both files", Block({"SIGN_2"}), CrLf({"DW;FOO;x", "\xFD", "--", "/ES"}),
       {"korva.cfg:7: warning: \"SIGN_2\" is not SIGN_nn (the number has two digits). This line is skipped.",
        "MAIL.TXT:2: warning: The line holds characters that are not Shift-JIS."},
       1},
  });
}

TEST(CheckTest, ACleanConfigurationGivesNothing) {
  // The first case uses both ways to close a part: SIGN_01 and 01FOO have one line and need
  // SIGN_END and END, while SIGN_02 and 02FOO have three lines and are followed directly by the
  // next key. The block NEWS ahead of MAIL shows that another block is passed over without a
  // finding. With no findings expected, the report is the summary line alone.
  RunCheckCases({
      {"every kind of section",
       CrLf({"NEWS", "DEF_SIGN", "==", "END", "MAIL", "DEF_SIGN", "--", "SIGN_01", "S1",
             "SIGN_END", "SIGN_02", "S2a", "S2b", "S2c", "BOARD_01", "01FOO", "F1", "END", "02FOO",
             "F2a", "F2b", "F2c", "BOARD_END", "LINE_01", "BAR", "LINE_END", "END"}),
       CrLf({"memo", "DW;FOO;x", "--", "/ES", "DM;someone", "--", "/ES", "DW;BAR;y", "--", "/ES"}),
       {}, 0},
      // A SIGN_END after a third line is harmless: it is read and ignored.
      {"SIGN_END after three lines", Block({"SIGN_02", "a", "b", "c", "SIGN_END"}), kMessages, {},
       0},
  });
}

// The findings in Japanese, one of each family: the sentences keep their
// holes in the order Japanese puts them, the quotes are 「」, the sentences
// join without a blank.
TEST(CheckTest, FindingsSpeakJapaneseWhereTheUserReadsIt) {
  // Separate from CheckCase because the summary is in Japanese here and Summary builds the English
  // one, so each report is written out in full.
  struct Case {
    std::string name;
    std::string config;
    std::string messages;
    std::string capacity;
    std::vector<std::string> report;  // UTF-8, the summary included
  };
  // Two cases have a cause that leads and a missing block that follows as a warning. With capacity
  // "5" the arguments read "5 MAIL.TXT", the name is taken from the fourth character, and so the
  // run looks for the block "AIL" although MAIL is there.
  const Case cases[] = {
      {"a key not taken, a key stored as text, a gap",
       Block({"SIGN_03", "S3", "SIGN_EDN", "BOARD_01", "01FOO", "F1", "END", "BOARD_END"}),
       kMessages, "20",
       {"korva.cfg:7: 警告: SIGN_02 がないので、引かれると署名が入りません",
        "korva.cfg:9: 警告: 「SIGN_EDN」は SIGN_END ではありません（つづり）。署名の行として入ります",
        "korva.cfg:10: 警告: 「BOARD_01」は署名の行として入ります（SIGN_END より前なので）",
        "エラー 0 件、警告 3 件"}},
      {"a block cut off", CrLf({"NEWS", "END", "MAIL"}), kMessages, "20",
       {"korva.cfg:3: エラー: 「MAIL」で始まるブロックがファイルの終わりで切れています",
        "エラー 1 件、警告 0 件"}},
      {"the line ends lead, the missing block follows", "NEWS\nEND\n", kMessages, "20",
       {"korva.cfg:1: エラー: 改行が LF だけです（CR がないので行が分かれません）次のコマンドで行末を "
        "CR LF にしてください: " + CrLfFixCommand("korva.cfg"),
        "korva.cfg: 警告: ブロック「MAIL」がありません（ブロックがひとつもありません）（1 行目による"
        "ものです）",
        "エラー 1 件、警告 1 件"}},
      {"the capacity leads, the blocks there are follow", CrLf({"NEWS", "END", "MAIL", "END"}),
       kMessages, "5",
       {"korva98: エラー: 容量は 2 文字で書きます（「5」ではなく「05」）。4 文字目からがファイル名で、"
        "いまは「AIL.TXT」です",
        "korva.cfg: 警告: ブロック「AIL」がありません（あるブロック: 「NEWS」「MAIL」）（容量の書き方"
        "によるものです）",
        "エラー 1 件、警告 1 件"}},
      {"no placeholder in the message file", Block({}), CrLf({"DW;FOO;x", "-", "/ES"}), "20",
       {"MAIL.TXT: 警告: 本文に「--」の行がひとつもないので、署名は入りません",
        "エラー 0 件、警告 1 件"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryHost host;
    // The texts have to be chosen before the run, which takes its wording from the host while it
    // collects the findings.
    host.UseTexts(&testing::JapaneseTexts());
    host.arguments = "--check " + c.capacity + " MAIL.TXT";
    host.Put("korva.cfg", c.config);
    host.Put("MAIL.TXT", c.messages);
    // The exit status is not compared here; the tables with English texts cover it.
    RunKorva98(host);
    EXPECT_EQ(host.shown, Sjis(Lf(c.report)));
  }
}

// A capacity of one digit cuts the file name's first letter off: the
// capacity is the error, the block not found follows from it, and no
// line of korva.cfg is blamed for not naming the block cut short.
TEST(CheckTest, AOneDigitCapacityBlamesNoLineOfKorvaCfg) {
  MemoryHost host;
  // In "3 OUTBOX.TXT" the fourth character is the "U", so the run's file is "UTBOX.TXT" and its
  // block "UTBOX".
  host.arguments = "--check 3 OUTBOX.TXT";
  // A complete block under the full name. It differs from the name looked for by one letter, so it
  // is a likely candidate for a misspelling warning, and the expected report has none.
  host.Put("korva.cfg", CrLf({"OUTBOX", "DEF_SIGN", "--", "SIGN_01", "S1", "SIGN_END", "END"}));
  host.Put("OUTBOX.TXT", kMessages);
  EXPECT_EQ(RunKorva98(host), 2);
  // Compared without conversion, since the expected text is plain ASCII. The capacity comes first
  // under the program's name, ahead of the findings for korva.cfg.
  EXPECT_EQ(host.shown,
            Lf({"korva98: error: The capacity is written with two characters (\"03\", not \"3\"). "
                "The file name starts at the fourth character, and is \"UTBOX.TXT\" now.",
                "korva.cfg: warning: Block \"UTBOX\" is missing from korva.cfg, which holds the "
                "blocks \"OUTBOX\". (This follows from the capacity.)",
                "Errors: 1, warnings: 1."}));
}

TEST(CheckTest, WithoutCapacityAndNameShowsTheUsage) {
  // The third form has blanks but nothing after them, which has to count as missing arguments too.
  for (std::string arguments : {"--check", "--dry-run", "--check  "}) {
    // No file is put on this host, so the outcome rests on the arguments alone.
    MemoryHost host;
    host.arguments = arguments;
    EXPECT_EQ(RunKorva98(host), kExitBadOption) << arguments;
    // Looks for one word of the usage, converted to the Shift-JIS the host holds, so that the rest
    // of the usage text can change without touching this test.
    EXPECT_NE(host.shown.find(Sjis("使い方")), std::string::npos) << arguments;
  }
}

}  // namespace
}  // namespace korva
