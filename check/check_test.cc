#include "check/check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
using testing::Utf8Advice;

// A block with no finding of its own, with `lines` before its "END".
std::string Block(const std::vector<std::string>& lines) {
  std::vector<std::string> all = {"MAIL", "DEF_SIGN", "--", "SIGN_01", "S1", "SIGN_END"};
  all.insert(all.end(), lines.begin(), lines.end());
  all.push_back("END");
  return CrLf(all);
}

const std::string kMessages = CrLf({"DW;FOO;x", "--", "/ES"});

struct CheckCase {
  std::string name;
  std::string config;  // korva.cfg; "<none>" for no file
  std::string messages = kMessages;
  std::vector<std::string> findings;  // UTF-8, without the summary line
  int status;
  std::string capacity = "20";
};

struct CheckResult {
  int status;
  std::string shown;
};

CheckResult Check(const CheckCase& c) {
  MemoryHost host;
  host.arguments = "--check " + c.capacity + " MAIL.TXT";
  if (c.config != "<none>") host.Put("korva.cfg", c.config);
  host.Put("MAIL.TXT", c.messages);
  int status = RunKorva98(host);
  // Nothing is created or changed.
  EXPECT_EQ(host.Bytes("MAIL.TXT"), c.messages);
  EXPECT_FALSE(host.Has("MAIL.tmp"));
  EXPECT_EQ(host.errors, "");
  return {status, host.shown};
}

// Lines each ended by LF, as findings are.
std::string Lf(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line + "\n";
  return joined;
}

std::string Summary(int errors, int warnings) {
  return "エラー " + std::to_string(errors) + " 件、警告 " + std::to_string(warnings) + " 件";
}

void RunCheckCases(const std::vector<CheckCase>& cases) {
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    CheckResult result = Check(c);
    int errors = 0;
    for (const std::string& finding : c.findings) {
      if (finding.find(": エラー: ") != std::string::npos) ++errors;
    }
    std::vector<std::string> lines = c.findings;
    lines.push_back(Summary(errors, static_cast<int>(c.findings.size()) - errors));
    EXPECT_EQ(result.shown, Sjis(Lf(lines)));
    EXPECT_EQ(result.status, c.status);
  }
}

TEST(CheckTest, ErrorsAreWhatMakesARunFail) {
  RunCheckCases({
      {"no block for the name, one with a blank after it",
       CrLf({"NEWS", "END", "MAIL ", "DEF_SIGN", "--", "END"}),
       kMessages,
       {"korva.cfg: エラー: ブロック「MAIL」がありません（あるブロック: 「NEWS」「MAIL 」）",
        "korva.cfg:3: 警告: 「MAIL 」は MAIL ではありません（前後の空白）。ブロック名になりません"},
       2},
      {"no block for the name, one with the extension, after comments",
       CrLf({"; comment", "MAIL.TXT", "DEF_SIGN", "--", "END", "; END", "NEWS", "END"}),
       kMessages,
       {"korva.cfg: エラー: ブロック「MAIL」がありません（あるブロック: 「MAIL.TXT」「NEWS」）",
        "korva.cfg:2: 警告: 「MAIL.TXT」は MAIL ではありません（拡張子は書きません）。"
        "ブロック名になりません"},
       2},
      {"no block for the name, one in full-width letters",
       CrLf({Sjis("ＭＡＩＬ"), "DEF_SIGN", "--", "END"}),
       kMessages,
       {"korva.cfg: エラー: ブロック「MAIL」がありません（あるブロック: 「ＭＡＩＬ」）",
        "korva.cfg:1: 警告: 「ＭＡＩＬ」は MAIL ではありません（全角の文字）。ブロック名になりません"},
       2},
      {"the block name line is the last line", CrLf({"NEWS", "END", "MAIL"}), kMessages,
       {"korva.cfg:3: エラー: 「MAIL」で始まるブロックがファイルの終わりで切れています"}, 2},
      {"a block without END", CrLf({"MAIL", "DEF_SIGN", "--", "SIGN_01", "S1", "SIGN_END"}),
       kMessages, {"korva.cfg:1: エラー: 「MAIL」で始まるブロックがファイルの終わりで切れています"},
       2},
      {"a misspelt END at the end", Block({}).substr(0, Block({}).size() - 5) + "ENDD\r\n",
       kMessages,
       {"korva.cfg:1: エラー: 「MAIL」で始まるブロックがファイルの終わりで切れています",
        "korva.cfg:7: 警告: 「ENDD」は END ではありません（つづり）。この行は読み飛ばされます"},
       2},
      {"a SIGN_ section cut off", CrLf({"MAIL", "DEF_SIGN", "--", "SIGN_01", "a", "b"}), kMessages,
       {"korva.cfg:4: エラー: 「SIGN_01」で始まる節がファイルの終わりで切れています"}, 2},
      {"an entry cut off", CrLf({"MAIL", "DEF_SIGN", "--", "BOARD_01", "01FOO", "a"}), kMessages,
       {"korva.cfg:5: エラー: 「01FOO」で始まるエントリがファイルの終わりで切れています"}, 2},
      {"a LINE_ section cut off", CrLf({"MAIL", "DEF_SIGN", "--", "LINE_01", "BAR"}), kMessages,
       {"korva.cfg:4: エラー: 「LINE_01」で始まる節がファイルの終わりで切れています"}, 2},
      {"the placeholder is the last line", CrLf({"MAIL", "DEF_SIGN", "--"}), kMessages,
       {"korva.cfg:3: エラー: DEF_SIGN の次の行がファイルの最後の行です(ERR=62)"}, 2},
      {"an entry header is the last line", CrLf({"MAIL", "DEF_SIGN", "--", "BOARD_01", "01FOO"}),
       kMessages, {"korva.cfg:5: エラー: エントリ見出し「01FOO」がファイルの最後の行です(ERR=62)"},
       2},
      {"BOARD_END is the last line",
       CrLf({"MAIL", "DEF_SIGN", "--", "BOARD_01", "01FOO", "a", "END", "Board_End"}), kMessages,
       {"korva.cfg:8: エラー: 「Board_End」がファイルの最後の行です(ERR=62)"}, 2},
      {"a SIGN_ section above the capacity", Block({"SIGN_06", "S6", "SIGN_END"}), kMessages,
       {"korva.cfg:7: エラー: 「SIGN_06」は容量 5 を超えています"}, 2, "05"},
      {"an entry number above 20", Block({"BOARD_01", "21FOO", "a", "END", "BOARD_END"}),
       kMessages, {"korva.cfg:8: エラー: エントリ見出し「21FOO」の番号が 0～20 の外です"}, 2},
      {"a negative entry number", Block({"BOARD_01", "-1FOO", "a", "END", "BOARD_END"}),
       kMessages, {"korva.cfg:8: エラー: エントリ見出し「-1FOO」の番号が 0～20 の外です"}, 2},
      {"a body without /ES", Block({}), CrLf({"memo", "DW;FOO;x", "hello", "--"}),
       {"MAIL.TXT:2: エラー: 本文が /ES の前にファイルの終わりで切れています(ERR=62)"}, 2},
      {"an empty message file", Block({}), "",
       {"MAIL.TXT: エラー: ファイルが空です(ERR=62)"}, 2},
      {"an empty korva.cfg", "", kMessages, {"korva.cfg: エラー: ファイルが空です(ERR=62)"}, 2},
      {"a configuration line over 32767 bytes", Block({std::string(32768, 'x')}), kMessages,
       {"korva.cfg:7: エラー: 行が 32767 バイトを超えています(ERR=5)"}, 2},
      {"a message line over 32767 bytes", Block({}), CrLf({"x", std::string(32768, 'x')}),
       {"MAIL.TXT:2: エラー: 行が 32767 バイトを超えています(ERR=5)"}, 2},
      {"no korva.cfg", "<none>", kMessages,
       {"korva.cfg: エラー: ファイルが見つかりません(ERR=53)"}, 2},
  });
}

TEST(CheckTest, WarningsAreWhatLoadsButProbablyNotAsMeant) {
  RunCheckCases({
      {"LF-only line ends in the message file", Block({}), "DW;FOO;x\n--\n/ES\n",
       {"MAIL.TXT:1: エラー: " + LfOnlyRefusal("MAIL.TXT") + "(ERR=75)"},
       2},
      {"LF-only line ends in korva.cfg", "MAIL\nDEF_SIGN\n--\nEND\n", kMessages,
       {"korva.cfg: エラー: ブロック「MAIL」がありません（ブロックがひとつもありません）",
        "korva.cfg:1: 警告: 改行が LF だけです（CR がないので行が分かれません） " + CrLfAdvice("korva.cfg")},
       2},
      {"keys in the wrong case", Block({"end", "SIGN_02", "a", "Sign_End", "SIGN_END", "LINE_01",
                                        "BAR", "line_end", "LINE_END"}),
       kMessages,
       {"korva.cfg:7: 警告: 「end」は END ではありません（大文字と小文字）。この行は読み飛ばされます",
        "korva.cfg:10: 警告: 「Sign_End」は SIGN_END ではありません（大文字と小文字）。"
        "署名の行として入ります",
        "korva.cfg:14: 警告: 「line_end」は LINE_END ではありません（大文字と小文字）。"
        "除外する名前として入ります"},
       1},
      {"a misspelt SIGN_END stores the next header too",
       Block({"SIGN_02", "S2", "SIGN_EDN", "BOARD_01", "01FOO", "F1", "END", "BOARD_END"}),
       kMessages,
       {"korva.cfg:9: 警告: 「SIGN_EDN」は SIGN_END ではありません（つづり）。署名の行として入ります",
        "korva.cfg:10: 警告: 「BOARD_01」は署名の行として入ります（SIGN_END より前なので）"},
       1},
      {"a misspelt BOARD_END",
       Block({"BOARD_01", "01FOO", "F1", "END", "BORAD_END", "x", "END", "BOARD_END"}), kMessages,
       {"korva.cfg:11: 警告: 「BORAD_END」は BOARD_END ではありません（つづり）。"
        "エントリ見出しとして読まれます"},
       1},
      {"a misspelt DEF_SIGN", CrLf({"MAIL", "DEF_SING", "--", "SIGN_01", "S1", "SIGN_END", "END"}),
       kMessages,
       {"korva.cfg:1: 警告: DEF_SIGN がないので、本文の空の行がすべて署名に置き換わります",
        "korva.cfg:2: 警告: 「DEF_SING」は DEF_SIGN ではありません（つづり）。この行は読み飛ばされます",
        "MAIL.TXT: 警告: 本文に空の行がひとつもないので、署名は入りません"},
       1},
      {"headers that are not headers",
       Block({"SIGN_1", "SIGN_001", "BOARD_21", "LINE_11", "SIGN_01 ", " LINE_01", "SING_02"}),
       kMessages,
       {"korva.cfg:7: 警告: 「SIGN_1」は SIGN_nn ではありません（番号は 2 桁）。この行は読み飛ばされます",
        "korva.cfg:8: 警告: 「SIGN_001」は SIGN_nn ではありません（番号は 2 桁）。"
        "この行は読み飛ばされます",
        "korva.cfg:9: 警告: 「BOARD_21」は BOARD_nn ではありません（番号は 01～20）。"
        "この行は読み飛ばされます",
        "korva.cfg:10: 警告: 「LINE_11」は LINE_nn ではありません（番号は 01～10）。"
        "この行は読み飛ばされます",
        "korva.cfg:11: 警告: 「SIGN_01 」は SIGN_nn ではありません（前後の空白）。"
        "この行は読み飛ばされます",
        "korva.cfg:12: 警告: 「 LINE_01」は LINE_nn ではありません（前後の空白）。"
        "この行は読み飛ばされます",
        "korva.cfg:13: 警告: 「SING_02」は SIGN_nn ではありません（つづり）。この行は読み飛ばされます"},
       1},
      {"entry lines that look like keys",
       Block({"BOARD_01", "01FOO", "F1", "END ", "END", "02FOO", "F2", "BOARD_END", "END",
              "BOARD_END"}),
       kMessages,
       {"korva.cfg:10: 警告: 「END 」は END ではありません（前後の空白）。エントリの行として入ります",
        "korva.cfg:14: 警告: 「BOARD_END」はエントリの行として入ります（END より前なので）"},
       1},
      {"sections out of order",
       Block({"BOARD_05", "01X", "x", "END", "BOARD_END", "BOARD_02", "01Y", "y", "END",
              "BOARD_END"}),
       kMessages,
       {"korva.cfg:12: 警告: 「BOARD_02」が最後に読まれる節なので「BOARD_05」は使われません"}, 1},
      {"gaps in the SIGN_ numbers", Block({"SIGN_03", "S3", "SIGN_END", "SIGN_06", "S6", "SIGN_END"}),
       kMessages,
       {"korva.cfg:10: 警告: SIGN_02 がないので、引かれると署名が入りません",
        "korva.cfg:10: 警告: SIGN_04～SIGN_05 がないので、引かれると署名が入りません"},
       1},
      {"a gap in a board's entries",
       Block({"BOARD_01", "01FOO", "F1", "END", "03FOO", "F3", "END", "BOARD_END"}), kMessages,
       {"korva.cfg:7: 警告: 「BOARD_01」のエントリ 02 がないので、引かれると署名が入りません"}, 1},
      {"no SIGN_ section at all", CrLf({"MAIL", "DEF_SIGN", "--", "END"}), kMessages,
       {"korva.cfg:1: 警告: SIGN_ の節がないので、一般の署名は入りません"}, 1},
      {"END after an entry of three lines",
       Block({"BOARD_01", "01FOO", "a", "b", "c", "END", "x", "END", "BOARD_END"}), kMessages,
       {"korva.cfg:12: 警告: 「END」は 3 行のエントリの後なので、エントリ見出しとして読まれます"},
       1},
      {"a header read twice", Block({"SIGN_02", "S2", "SIGN_END", "SIGN_02", "T2", "SIGN_END"}),
       kMessages, {"korva.cfg:10: 警告: 「SIGN_02」は 7 行目にもあります（行が上書きされます）"}, 1},
      {"four lines in a SIGN_ section", Block({"SIGN_02", "a", "b", "c", "d", "SIGN_END"}),
       kMessages, {"korva.cfg:11: 警告: 署名は 3 行までなので、この行は使われません"}, 1},
      {"no DEF_SIGN", CrLf({"MAIL", "SIGN_01", "S1", "SIGN_END", "END"}), kMessages,
       {"korva.cfg:1: 警告: DEF_SIGN がないので、本文の空の行がすべて署名に置き換わります",
        "MAIL.TXT: 警告: 本文に空の行がひとつもないので、署名は入りません"},
       1},
      {"a block line that is not Shift-JIS", Block({"S\x82", "\xA0x", "\x81\x7F"}), kMessages,
       {"korva.cfg:7: 警告: シフトJISでない文字があります",
        "korva.cfg:8: 警告: シフトJISでない文字があります",
        "korva.cfg:9: 警告: シフトJISでない文字があります"},
       1},
      {"a message line that is not Shift-JIS", Block({}), CrLf({"DW;FOO;x", "\xFD", "--", "/ES"}),
       {"MAIL.TXT:2: 警告: シフトJISでない文字があります"}, 1},
      {"a block behind a 0x1A in korva.cfg", CrLf({"NEWS", "END"}) + "\x1A" + Block({}), kMessages,
       {"korva.cfg: エラー: ブロック「MAIL」がありません（あるブロック: 「NEWS」）",
        "korva.cfg:3: 警告: 0x1A より後ろは読まれません"},
       2},
      {"NUL bytes in korva.cfg", std::string("MAIL\r\nDEF_SIGN\r\n-\0-\r\nEND\r\n", 26), kMessages,
       {"korva.cfg:1: 警告: SIGN_ の節がないので、一般の署名は入りません",
        "korva.cfg:3: 警告: NUL 文字があります（消されます）"},
       1},
  });
}

// What the message file may not hold, and encodings that clash: errors
// with the line, and the byte (from 1) in the text, as the run's
// standard-error line has it.
TEST(CheckTest, ErrorsForBytesARunWouldLoseOrMix) {
  const std::string utf8 = "\xE5\xB1\xB1";  // 山 in UTF-8
  const std::string sjis = "\x8E\x52";      // 山 in Shift-JIS
  const std::string utf8_config =
      CrLf({"MAIL", "DEF_SIGN", "--", "SIGN_01", utf8, "SIGN_END", "END"});
  const std::string sjis_config =
      CrLf({"MAIL", "DEF_SIGN", "--", "SIGN_01", sjis, "SIGN_END", "END"});
  const std::vector<CheckCase> cases = {
      {"a NUL in the message file", Block({}), std::string("DW;FOO;x\r\n-\0-\r\n/ES\r\n", 20),
       {"MAIL.TXT:2: エラー: Byte 12 is a NUL character.(ERR=75)"}, 2},
      {"text after 0x1A", Block({}), kMessages + "\x1A" "DW;FOO;y\r\n",
       {"MAIL.TXT:4: エラー: Byte 21, after the 0x1A that ends the file, holds text.(ERR=75)"}, 2},
      {"text after a 0x1A inside a line", Block({}), "DW;FOO;x\r\n--\r\n/ES\x1Atail",
       {"MAIL.TXT:3: エラー: Byte 19, after the 0x1A that ends the file, holds text.(ERR=75)"}, 2},
      {"0x1A and NUL padding", Block({}), kMessages + std::string("\x1A\0\x1A\0", 4), {}, 0},
      {"a UTF-8 korva.cfg, a Shift-JIS message file", utf8_config,
       CrLf({"DW;FOO;x", sjis, "--", "/ES"}),
       {"korva.cfg:5: 警告: " + Utf8Advice("korva.cfg"),
        "korva.cfg:5: エラー: Byte 30 holds a UTF-8 character, and MAIL.TXT is Shift-JIS: convert this file with iconv -f UTF-8 -t CP932.(ERR=75)"},
       2},
      {"a Shift-JIS korva.cfg, a UTF-8 message file", sjis_config,
       CrLf({"DW;FOO;x", "--", utf8, "/ES"}),
       {"MAIL.TXT:3: 警告: " + Utf8Advice("MAIL.TXT"),
        "MAIL.TXT:3: エラー: Byte 15 holds a UTF-8 character, and korva.cfg is Shift-JIS: convert this file with iconv -f UTF-8 -t CP932.(ERR=75)"},
       2},
      {"a korva.cfg with the byte-order mark", "\xEF\xBB\xBF; UTF-8\r\n" + Block({}),
       CrLf({"DW;FOO;x", sjis, "--", "/ES"}),
       {"korva.cfg:1: 警告: ファイルの先頭に UTF-8 の BOM があります。BOM なしで保存してください",
        "korva.cfg:1: エラー: Byte 1 holds a UTF-8 character, and MAIL.TXT is Shift-JIS: convert this file with iconv -f UTF-8 -t CP932.(ERR=75)"},
       2},
      {"both UTF-8", utf8_config, CrLf({"DW;FOO;x", utf8, "--", "/ES"}), {"korva.cfg:5: 警告: " + Utf8Advice("korva.cfg"), "MAIL.TXT:2: 警告: " + Utf8Advice("MAIL.TXT")}, 1},
      {"an ASCII korva.cfg, a UTF-8 message file", Block({}), CrLf({"DW;FOO;x", utf8, "--", "/ES"}),
       {"MAIL.TXT:2: 警告: " + Utf8Advice("MAIL.TXT")}, 1},
      {"a UTF-8 korva.cfg, an ASCII message file", utf8_config, kMessages, {"korva.cfg:5: 警告: " + Utf8Advice("korva.cfg")}, 1},
  };
  RunCheckCases(cases);
  // And each as a run: it fails exactly where --check finds an error.
  for (const CheckCase& c : cases) {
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
       {"korva.cfg:7: 警告: 「SIGN_2」は SIGN_nn ではありません（番号は 2 桁）。この行は読み飛ばされます",
        "MAIL.TXT:2: 警告: シフトJISでない文字があります"},
       1},
  });
}

TEST(CheckTest, ACleanConfigurationGivesNothing) {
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

TEST(CheckTest, WithoutCapacityAndNameShowsTheUsage) {
  for (std::string arguments : {"--check", "--dry-run", "--check  "}) {
    MemoryHost host;
    host.arguments = arguments;
    EXPECT_EQ(RunKorva98(host), kExitBadOption) << arguments;
    EXPECT_NE(host.shown.find(Sjis("使い方")), std::string::npos) << arguments;
  }
}

}  // namespace
}  // namespace korva
