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
       {"korva.cfg: エラー: ブロック「MAIL」がありません（ブロックがひとつもありません）",
        "korva.cfg:1: 警告: 改行が LF だけです（CR がないので行が分かれません） " + CrLfAdvice("korva.cfg"),
        "エラー 1 件、警告 1 件"},
       2,
       {"korva98: korva.cfg:1: 改行が LF だけです（CR がないので行が分かれません） " + CrLfAdvice("korva.cfg"), kSeeCheck},
       1},
      {"LF line ends in the message file", Config(With(kSigned, {"END"})), "DW;FOO;x\n--\n/ES\n",
       "20",
       {"MAIL.TXT:1: エラー: " + LfOnlyRefusal("MAIL.TXT") + "(ERR=75)", "エラー 1 件、警告 0 件"},
       2,
       {"korva98: MAIL.TXT:1: " + LfOnlyRefusal("MAIL.TXT") + "(ERR=75)", kSeeCheck},
       2},
      {"a lower-case end", Config(With(kSigned, {"end"})), kMessages, "20",
       {"korva.cfg:1: エラー: 「MAIL」で始まるブロックがファイルの終わりで切れています",
        "korva.cfg:7: 警告: 「end」は END ではありません（大文字と小文字）。この行は読み飛ばされます",
        "エラー 1 件、警告 1 件"},
       2,
       {"korva98: korva.cfg:7: 「end」は END ではありません（大文字と小文字）。この行は読み飛ばされます",
        kSeeCheck},
       1},
      {"a blank after END", Config(With(kSigned, {"END "})), kMessages, "20",
       {"korva.cfg:1: エラー: 「MAIL」で始まるブロックがファイルの終わりで切れています",
        "korva.cfg:7: 警告: 「END 」は END ではありません（前後の空白）。この行は読み飛ばされます",
        "エラー 1 件、警告 1 件"},
       2,
       {"korva98: korva.cfg:7: 「END 」は END ではありません（前後の空白）。この行は読み飛ばされます",
        kSeeCheck},
       1},
      {"a tab after END", Config(With(kSigned, {"END\t"})), kMessages, "20",
       {"korva.cfg:1: エラー: 「MAIL」で始まるブロックがファイルの終わりで切れています",
        "korva.cfg:7: 警告: 「END\\t」は END ではありません（前後の空白）。この行は読み飛ばされます",
        "エラー 1 件、警告 1 件"},
       2,
       {"korva98: korva.cfg:7: 「END\\t」は END ではありません（前後の空白）。この行は読み飛ばされます",
        kSeeCheck},
       1},
      {"a full-width END", Config(With(kSigned, {Sjis("ＥＮＤ")})), kMessages, "20",
       {"korva.cfg:1: エラー: 「MAIL」で始まるブロックがファイルの終わりで切れています",
        "korva.cfg:7: 警告: 「ＥＮＤ」は END ではありません（全角の文字）。この行は読み飛ばされます",
        "エラー 1 件、警告 1 件"},
       2,
       {"korva98: korva.cfg:7: 「ＥＮＤ」は END ではありません（全角の文字）。この行は読み飛ばされます",
        kSeeCheck},
       1},
      {"END after an entry of three lines",
       Config(With(kSigned, {"BOARD_01", "01FOO", "a", "b", "c", "END", "BOARD_END", "END"})),
       kMessages, "20",
       {"korva.cfg:1: エラー: 「MAIL」で始まるブロックがファイルの終わりで切れています",
        "korva.cfg:12: 警告: 「END」は 3 行のエントリの後なので、エントリ見出しとして読まれます",
        "korva.cfg:13: 警告: 「BOARD_END」はエントリの行として入ります（END より前なので）",
        "エラー 1 件、警告 2 件"},
       2,
       {"korva98: korva.cfg:12: 「END」は 3 行のエントリの後なので、エントリ見出しとして読まれます",
        kSeeCheck},
       1},
      {"no BOARD_END", Config(With(kSigned, {"BOARD_01", "01FOO", "a", "END", "END"})), kMessages,
       "20",
       {"korva.cfg:11: エラー: 「END」はエントリ見出しとして読まれます（BOARD_END がありません）(ERR=62)",
        "エラー 1 件、警告 0 件"},
       2,
       {"korva98: korva.cfg:11: 「END」はエントリ見出しとして読まれます（BOARD_END がありません）(ERR=62)", kSeeCheck},
       2},
      {"a full-width key", Config({Sjis("ＤＥＦ＿ＳＩＧＮ"), "--", "SIGN_01", "S1", "SIGN_END", "END"}),
       kMessages, "20",
       {"korva.cfg:1: 警告: DEF_SIGN がないので、本文の空の行がすべて署名に置き換わります",
        "korva.cfg:2: 警告: 「ＤＥＦ＿ＳＩＧＮ」は DEF_SIGN ではありません（全角の文字）。"
        "この行は読み飛ばされます",
        "MAIL.TXT: 警告: 本文に空の行がひとつもないので、署名は入りません",
        "エラー 0 件、警告 3 件"},
       1,
       {"korva98: korva.cfg:2: 「ＤＥＦ＿ＳＩＧＮ」は DEF_SIGN ではありません（全角の文字）。"
        "この行は読み飛ばされます",
        kSeeCheck, "korva98: MAIL.TXT: 本文に空の行がひとつもないので、署名は入りません"},
       0},
      {"a full-width section number", Config({"DEF_SIGN", "--", Sjis("SIGN_０１"), "S1", "SIGN_END", "END"}),
       kMessages, "20",
       {"korva.cfg:1: 警告: SIGN_ の節がないので、一般の署名は入りません",
        "korva.cfg:4: 警告: 「SIGN_０１」は SIGN_nn ではありません（全角の文字）。この行は読み飛ばされます",
        "エラー 0 件、警告 2 件"},
       1,
       {"korva98: korva.cfg:4: 「SIGN_０１」は SIGN_nn ではありません（全角の文字）。この行は読み飛ばされます"},
       0},
      {"a section number of one digit", Config({"DEF_SIGN", "--", "SIGN_1", "S1", "SIGN_END", "END"}),
       kMessages, "20",
       {"korva.cfg:1: 警告: SIGN_ の節がないので、一般の署名は入りません",
        "korva.cfg:4: 警告: 「SIGN_1」は SIGN_nn ではありません（番号は 2 桁）。この行は読み飛ばされます",
        "エラー 0 件、警告 2 件"},
       1,
       {"korva98: korva.cfg:4: 「SIGN_1」は SIGN_nn ではありません（番号は 2 桁）。この行は読み飛ばされます"},
       0},
      {"a byte-order mark", "\xEF\xBB\xBF" + Config(With(kSigned, {"END"})), kMessages, "20",
       {"korva.cfg: エラー: ブロック「MAIL」がありません（あるブロック: 「\\xEF\\xBB\\xBFMAIL」）",
        "korva.cfg:1: 警告: ファイルの先頭に UTF-8 の BOM があります。BOM なしで保存してください",
        "エラー 1 件、警告 1 件"},
       2,
       {"korva98: korva.cfg:1: ファイルの先頭に UTF-8 の BOM があります。BOM なしで保存してください",
        kSeeCheck},
       1},
      {"two destinations on one LINE_ line",
       Config(With(kSigned, {"LINE_01", "BAR FOO", "LINE_END", "END"})), kMessages, "20",
       {"korva.cfg:8: 警告: 「BAR FOO」に空白があります。除外する名前は 1 行に 1 つです"
        "（名前ごとに LINE_ の節を分けてください）",
        "エラー 0 件、警告 1 件"},
       1, {}, 0},
      {"a blank after the placeholder", Config({"DEF_SIGN", "-- ", "SIGN_01", "S1", "SIGN_END", "END"}),
       kMessages, "20",
       {"korva.cfg:3: 警告: 「-- 」の前後に空白があります。本文の行は空白まで同じでないと置き換わりません",
        "MAIL.TXT: 警告: 本文に「-- 」の行がひとつもないので、署名は入りません",
        "エラー 0 件、警告 2 件"},
       1,
       {"korva98: MAIL.TXT: 本文に「-- 」の行がひとつもないので、署名は入りません"},
       0},
      {"a capacity of one character", Config(With(kSigned, {"END"})), kMessages, "5",
       {"korva98: 警告: 容量は 2 文字で書きます（「5」ではなく「05」）。4 文字目からがファイル名で、"
        "いまは「AIL.TXT」です",
        "korva.cfg: エラー: ブロック「AIL」がありません（あるブロック: 「MAIL」）",
        "エラー 1 件、警告 1 件"},
       2,
       {"korva98: 容量は 2 文字で書きます（「5」ではなく「05」）。4 文字目からがファイル名で、"
        "いまは「AIL.TXT」です",
        "korva98: To see more: korva98 --check 5 MAIL.TXT"},
       1},
      {"a UTF-8 korva.cfg", Config({"DEF_SIGN", "--", "SIGN_01", utf8, "SIGN_END", "END"}),
       CrLf({"DW;FOO;x", Sjis("山"), "--", "/ES"}), "20",
       {"korva.cfg:5: 警告: " + Utf8Advice("korva.cfg"),
        "korva.cfg:5: エラー: Byte 30 holds a UTF-8 character, and MAIL.TXT is Shift-JIS: convert this file with iconv -f UTF-8 -t CP932.(ERR=75)",
        "エラー 1 件、警告 1 件"},
       2,
       {"korva98: korva.cfg:5: Byte 30 holds a UTF-8 character, and MAIL.TXT is Shift-JIS: convert this file with iconv -f UTF-8 -t CP932.(ERR=75)",
        kSeeCheck},
       2},
      {"both files UTF-8", Config({"DEF_SIGN", "--", "SIGN_01", utf8, "SIGN_END", "END"}),
       CrLf({"DW;FOO;x", utf8, "--", "/ES"}), "20",
       {"korva.cfg:5: 警告: " + Utf8Advice("korva.cfg"), "MAIL.TXT:2: 警告: " + Utf8Advice("MAIL.TXT"), "エラー 0 件、警告 2 件"}, 1, {}, 0},
      {"a blank after /ES", Config(With(kSigned, {"END"})), CrLf({"DW;FOO;x", "--", "/ES "}), "20",
       {"MAIL.TXT:1: エラー: 本文が /ES の前にファイルの終わりで切れています(ERR=62)",
        "MAIL.TXT:3: 警告: 「/ES 」は /ES ではありません（前後の空白）。本文が続きます",
        "エラー 1 件、警告 1 件"},
       2,
       {"korva98: MAIL.TXT:3: 「/ES 」は /ES ではありません（前後の空白）。本文が続きます", kSeeCheck},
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
