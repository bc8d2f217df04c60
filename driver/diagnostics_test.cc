/*
 * Pins the exact text of each line on standard error, in English and in Japanese. Errors and
 * rejections are built by hand, so neither files nor a loader take part. Expected Japanese is
 * written in UTF-8 and passed through testing::Sjis before it is compared with what the catalogue
 * gives. A reworded sentence or translation therefore has to be changed here too.
 */
#include "driver/diagnostics.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/test_support.h"

namespace korva {
namespace {

TEST(DiagnosticsTest, FatalErrorLineNamesTheFileWhenThereIsOne) {
  // A FatalError needs a call site, yet none of it shows in the line.
  CallSite here = CallSite::current();
  const Catalogue& english = EnglishTexts();
  EXPECT_EQ(FatalErrorLine(FatalError(53, here, "MAIL.TXT"), english),
            "korva98: MAIL.TXT: File not found(ERR=53)");
  EXPECT_EQ(FatalErrorLine(FatalError(53, here, "B:\\DATA\\korva.cfg"), english),
            "korva98: B:\\DATA\\korva.cfg: File not found(ERR=53)");
  // Without a file the name goes together with its ": ", leaving no empty part behind.
  EXPECT_EQ(FatalErrorLine(FatalError(9, here), english), "korva98: Subscript out of range(ERR=9)");
  EXPECT_EQ(FatalErrorLine(FatalError(53, here, "MAIL.TXT"), testing::JapaneseTexts()),
            "korva98: MAIL.TXT: " + testing::Sjis("ファイルが見つかりません(ERR=53)"));
}

// In Japanese, each error number's text is the one the screen report shows.
TEST(DiagnosticsTest, ErrorLineTextInJapaneseIsTheScreensText) {
  for (int code : {5, 9, 14, 25, 52, 53, 55, 57, 58, 61, 62, 64, 67, 68, 70, 71, 72, 75, 76, 99}) {
    EXPECT_EQ(ErrorLineText(code, testing::JapaneseTexts()), ErrorMessage(code)) << code;
    const std::string english = ErrorLineText(code, EnglishTexts());
    EXPECT_TRUE(english.ends_with(code == 99 ? "(ERR=\?\?)" : "(ERR=" + std::to_string(code) + ")"))
        << english;
  }
}

TEST(DiagnosticsTest, FatalErrorLineEndsWithTheDetailWhenThereIsOne) {
  CallSite here = CallSite::current();
  EXPECT_EQ(FatalErrorLine(FatalError(75, here, "MAIL.TXT", "NUL 12"), EnglishTexts()),
            "korva98: MAIL.TXT: Bad path name(ERR=75): NUL 12");
  // A detail worded later is worded in the line's language.
  const FatalError worded(75, here, "MAIL.TXT", DetailText{"Byte %1$s is a NUL character.", {"12"}});
  // One error object serves both languages, since it holds the message id and its arguments until
  // the line is made. The "12" moves from the middle of the English sentence to the front of the
  // Japanese one.
  EXPECT_EQ(FatalErrorLine(worded, EnglishTexts()),
            "korva98: MAIL.TXT: Bad path name(ERR=75): Byte 12 is a NUL character.");
  EXPECT_EQ(FatalErrorLine(worded, testing::JapaneseTexts()),
            testing::Sjis("korva98: MAIL.TXT: パス名が不適切です(ERR=75): 12 バイト目に NUL 文字があります"));
}

TEST(DiagnosticsTest, RejectionLineSaysWhyInEitherLanguage) {
  using Kind = Rejection::Kind;
  // Each rejection is given as kind, line number and line. A missing block has no line to point
  // at, so its number is 0 and does not appear in the text.
  struct Case {
    Rejection rejection;
    std::string english;
    std::string japanese;  // UTF-8
  } cases[] = {
      {{Kind::kNoBlock, 0, "MAIL"}, "There is no block MAIL.", "ブロック MAIL がありません"},
      {{Kind::kBlockCutOff, 3, "Mail"},
       "The block Mail at line 3 is cut off by the end of the file.",
       "3行目のブロック Mail がファイルの終わりで切れています"},
      {{Kind::kSectionCutOff, 12, "SIGN_01"},
       "The section SIGN_01 at line 12 is cut off by the end of the file.",
       "12行目の SIGN_01 がファイルの終わりで切れています"},
      {{Kind::kEntryCutOff, 6, "02FOO"},
       "The entry 02FOO at line 6 is cut off by the end of the file.",
       "6行目のエントリ 02FOO がファイルの終わりで切れています"},
      {{Kind::kSignBeyondCapacity, 2, "SIGN_06"},
       "The section SIGN_06 at line 2 is beyond the highest signature number, 5.",
       "2行目の SIGN_06 が最大登録数 5 を超えています"},
      {{Kind::kEntryNumberOutOfRange, 3, "21X"},
       "The number of the entry 21X at line 3 is outside 00 to 20.",
       "3行目のエントリ 21X の番号が 00～20 の外です"},
  };
  for (const Case& c : cases) {
    // The capacity of 5 goes to every case but shows only in the one for SIGN_06, the first number
    // above it.
    EXPECT_EQ(RejectionLine("korva.cfg", c.rejection, 5, EnglishTexts()),
              "korva98: korva.cfg: " + c.english);
    EXPECT_EQ(RejectionLine("korva.cfg", c.rejection, 5, testing::JapaneseTexts()),
              "korva98: korva.cfg: " + testing::Sjis(c.japanese));
  }
}

TEST(DiagnosticsTest, UnknownOptionLine) {
  // The option takes the place a file name has in the other lines.
  EXPECT_EQ(UnknownOptionLine("--x", EnglishTexts()), "korva98: --x: Unknown option.");
  EXPECT_EQ(UnknownOptionLine("--x", testing::JapaneseTexts()),
            "korva98: --x: " + testing::Sjis("不明なオプションです"));
}

}  // namespace
}  // namespace korva
