#include "text/fatal_error.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "text/s_separa.h"

namespace korva {
namespace {

// The texts are stored as Shift-JIS bytes; here they are written as UTF-8
// and converted by the C library, so a wrong byte on either side shows.
TEST(ErrorMessageTest, EveryNumberHasItsText) {
  struct Case {
    int code;
    std::string utf8;
  } cases[] = {
      {5, "引数が許される範囲ではありません(ERR=5)"},
      {9, "配列の添字が許される範囲にありません(ERR=9)"},
      {14, "文字領域が足りません(ERR=14)"},
      {25, "デバイスが異常です(ERR=25)"},
      {52, "ファイル名･ファイル番号が不適切です(ERR=52)"},
      {53, "ファイルが見つかりません(ERR=53)"},
      {55, "既に OPEN されています(ERR=55)"},
      {57, "I/O デバイス に異常があります(ERR=57)"},
      {58, "既にファイルが存在します(ERR=58)"},
      {61, "ディスクに書き込むスペースがありません(ERR=61)"},
      {62, "ファイルの終わりに達しました(ERR=62)"},
      {64, "ファイル名が不適切です(ERR=64)"},
      {67, "ファイルが多すぎます(ERR=67)"},
      {68, "デバイスが準備されていません(ERR=68)"},
      {70, "ファイル･ディスクが書き込み禁止です(ERR=70)"},
      {71, "ディスクが準備されていません(ERR=71)"},
      {72, "ディスクが異常です(ERR=72)"},
      {75, "パス名が不適切です(ERR=75)"},
      {76, "パス名が見つかりません(ERR=76)"},
      {6, "未定義のエラーが発生しました(ERR=?\?)"},
      {0, "未定義のエラーが発生しました(ERR=?\?)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorMessage(c.code), testing::Sjis(c.utf8)) << c.code;
  EXPECT_EQ(KeyPromptText(), "\r\n" + testing::Sjis("何かキーを押してください"));
}

// The details of the standard-error line, likewise in Japanese.
TEST(ErrorMessageTest, DetailsAreTheirTexts) {
  const Catalogue& japanese = testing::JapaneseTexts();
  EXPECT_EQ(japanese.Translate(LeftOverWorkFileDetail()),
            testing::Sjis("この実行が作ったファイルではないので、そのままにしました。メッセージファイルと比べて、要るかどうか確かめてください。"));
  EXPECT_EQ(japanese.Translate(ReplacedNotDurableDetail()),
            testing::Sjis("メッセージファイルは置き換えましたが、ディレクトリへの記録を確定できませんでした"));
}

TEST(FatalReportTest, NamesTheModuleAndAStableAddress) {
  FatalError here(62, CallSite::current());
  std::string report = FatalReport(here, "\r\n");
  std::string expected_start = "\r\n" + ErrorMessage(62) + "\r\nmodule=KORVA98  at address ";
  ASSERT_EQ(report.substr(0, expected_start.size()), expected_start);
  std::string address = report.substr(expected_start.size());
  EXPECT_TRUE(std::regex_match(address, std::regex("[0-9A-F]{4}:[0-9A-F]{4}\r\n"))) << address;
  // The same call site gives the same address; another line another one.
  EXPECT_EQ(FatalReport(here, "\r\n"), report);
  FatalError elsewhere(62, CallSite::current());
  EXPECT_NE(CallAddress(elsewhere.where()), CallAddress(here.where()));
}

// The module of a call site is that of the tree file it is in, however
// the compiler names the file; a file of the same name in another folder
// belongs to the main module.
TEST(FatalReportTest, ModulesByTheirTreeFiles) {
  const struct {
    const char* file;
    const char* module;
  } cases[] = {
      {"./text/s_separa.cc", "S_SEPARA"},
      {"/src/korva98/text/s_separa_sse2.cc", "S_SEPARA"},
      {"text/s_separa_scan.h", "S_SEPARA"},
      {"./text/s_find2.cc", "S_FIND2"},
      {"./driver/s_getpat.cc", "S_GETPAT"},
      {"./driver/s_fdev.cc", "S_FDEV"},
      {"./signer/s_separa.cc", "KORVA98"},
      {"./text/xs_find2.cc", "KORVA98"},
      {"./driver/korva98.cc", "KORVA98"},
  };
  for (const auto& c : cases) {
    std::string padded = c.module;
    padded.resize(8, ' ');
    EXPECT_EQ(ModuleName(CallSite::current(c.file, 1)), padded) << c.file;
  }
  // The call sites of the module's own failure: its file as the build names it.
  try {
    std::vector<TextLine> list = {"", TextLine(kMaxTextLine, 'x')};
    S_SEPARA(list, "y", ";");
    FAIL() << "no error";
  } catch (const FatalError& error) {
    EXPECT_EQ(ModuleName(error.where()), "S_SEPARA");
  }
}

}  // namespace
}  // namespace korva
