// The example the README and example/ show, run as shown: the files after
// the run, with the clock's seconds at 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace korva::testing {
namespace {

// Every feature in one run: a board with several entries (one of three
// lines), found through field 2 of DW and field 4 of DJ; a general
// signature; an excluded destination; a DM message served by the board
// _mail_; comment lines outside the messages.
TEST(ExampleTest, TheExampleDirectoryShowsEveryFeature) {
  KORVA_NEEDS_FAKETIME();
  ScratchDir dir;
  dir.Put("korva.cfg", ExampleFile("korva.cfg"));
  dir.Put("MAIL.TXT", ExampleFile("MAIL.TXT"));
  ToolRun run = RunTool(dir, {"20", "MAIL.TXT"}, "2026-01-01 12:00:00");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(dir.Bytes("MAIL.TXT"),
            SjisLines({"; 送信用メッセージファイルの例 (MAIL.TXT)。",
                       "; 最初のヘッダより前の行と、メッセージの間の行は、そのまま写されます。",
                       "DW;NEWS;新製品の案内", "新しい版が出ました。",
                       "  ニュース板ではいつもお世話になっています。", "  山田", "/ES",
                       "DW;FREE;雑談", "こんにちは。", "  -- 山田 太郎 (RY)", "/ES",
                       "DR;ADMIN;Re: 申請", "ADMIN あてのメッセージは置き換えられません。", "--",
                       "/ES", "DJ;CLUB;3;NEWS;定例会のお知らせ", "次の定例会は来週です。",
                       "  ―― ニュース板より ――", "  山田 太郎", "  taro@example.jp", "/ES",
                       "DM;sato;会議", "明日の会議の件です。", "  山田 太郎 (メールにて)", "/ES"}));
}

// The worked example of the README, byte for byte as it is shown there.
TEST(ExampleTest, TheReadmeWorkedExample) {
  KORVA_NEEDS_FAKETIME();
  ScratchDir dir;
  dir.Put("korva.cfg",
          SjisLines({"; korva.cfg: lines outside a block are comments", "MAIL", "DEF_SIGN", "--",
                     "SIGN_01", "-- 山田 太郎", "SIGN_END", "SIGN_02", "-- 山田 太郎 (RY)",
                     "   taro@example.jp", "SIGN_END", "BOARD_01", "01NEWS", "[NEWS] 山田", "END",
                     "02NEWS", "ニュース板の山田でした。", "END", "BOARD_END", "LINE_01", "ADMIN",
                     "LINE_END", "END"}));
  dir.Put("MAIL.TXT", SjisLines({"DW;NEWS;新製品の案内", "新しい版が出ました。", "--", "/ES",
                                 "DW;FREE;雑談", "こんにちは。", "--", "/ES", "DR;ADMIN;Re: 申請",
                                 "--", "/ES"}));
  ToolRun run = RunTool(dir, {"20", "MAIL.TXT"}, "2026-01-01 12:00:00");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(dir.Bytes("MAIL.TXT"),
            SjisLines({"DW;NEWS;新製品の案内", "新しい版が出ました。", "ニュース板の山田でした。",
                       "/ES", "DW;FREE;雑談", "こんにちは。", "-- 山田 太郎", "/ES",
                       "DR;ADMIN;Re: 申請", "--", "/ES"}));
}

}  // namespace
}  // namespace korva::testing
