/*
 * Compares whole lines byte for byte, prefix and separators included, so a changed message text or
 * a lost ": " fails here. The expected Japanese is spelled as Shift-JIS escapes, with the readable
 * text in a comment above. A literal is split where the next character is a hex digit, as in
 * "\x83" "C", because the escape would otherwise swallow it.
 */
#include "driver/diagnostics.h"

#include <gtest/gtest.h>

#include <string>

namespace korva {
namespace {

// ファイルが見つかりません(ERR=53)
const std::string kNotFound =
    "\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1"
    "(ERR=53)";

TEST(DiagnosticsTest, FatalErrorLineNamesTheFileWhenThereIsOne) {
  // FatalError requires a call site, but the line never shows it.
  CallSite here = CallSite::current();
  EXPECT_EQ(FatalErrorLine(FatalError(53, here, "MAIL.TXT")), "korva98: MAIL.TXT: " + kNotFound);
  // The file is printed as given, with drive and directory.
  EXPECT_EQ(FatalErrorLine(FatalError(53, here, "B:\\DATA\\korva.cfg")),
            "korva98: B:\\DATA\\korva.cfg: " + kNotFound);
  // Without a file the message follows the prefix directly.
  EXPECT_EQ(FatalErrorLine(FatalError(9, here)), "korva98: " + ErrorMessage(9));
}

// The detail comes last, after the error message, with its own ": ".
TEST(DiagnosticsTest, FatalErrorLineEndsWithTheDetailWhenThereIsOne) {
  CallSite here = CallSite::current();
  EXPECT_EQ(FatalErrorLine(FatalError(75, here, "MAIL.TXT", "NUL 12")),
            "korva98: MAIL.TXT: " + ErrorMessage(75) + ": NUL 12");
}

// Covers each kind that has a sentence; kNone has none and is left out.
TEST(DiagnosticsTest, RejectionLineSaysWhyInShiftJis) {
  using Kind = Rejection::Kind;
  // The rejection holds the kind, the line number and the text quoted from the file. kNoBlock
  // passes 0 as its number, which must not appear in the reason.
  struct Case {
    Rejection rejection;
    std::string reason;
  } cases[] = {
      // ブロック MAIL がありません
      {{Kind::kNoBlock, 0, "MAIL"},
       "\x83u\x83\x8D\x83" "b\x83N MAIL \x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1"},
      // 3行目のブロック Mail がファイルの終わりで切れています
      {{Kind::kBlockCutOff, 3, "Mail"},
       "3\x8Ds\x96\xDA\x82\xCC\x83u\x83\x8D\x83" "b\x83N Mail \x82\xAA\x83t\x83@\x83" "C\x83\x8B"
       "\x82\xCC\x8FI\x82\xED\x82\xE8\x82\xC5\x90\xD8\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7"},
      // 12行目の SIGN_01 がファイルの終わりで切れています
      {{Kind::kSectionCutOff, 12, "SIGN_01"},
       "12\x8Ds\x96\xDA\x82\xCC SIGN_01 \x82\xAA\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x8FI\x82\xED"
       "\x82\xE8\x82\xC5\x90\xD8\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7"},
      // 6行目のエントリ 02FOO がファイルの終わりで切れています
      {{Kind::kEntryCutOff, 6, "02FOO"},
       "6\x8Ds\x96\xDA\x82\xCC\x83G\x83\x93\x83g\x83\x8A 02FOO \x82\xAA\x83t\x83@\x83" "C\x83\x8B"
       "\x82\xCC\x8FI\x82\xED\x82\xE8\x82\xC5\x90\xD8\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7"},
      // 2行目の SIGN_06 が最大登録数 5 を超えています
      {{Kind::kSignBeyondCapacity, 2, "SIGN_06"},
       "2\x8Ds\x96\xDA\x82\xCC SIGN_06 \x82\xAA\x8D\xC5\x91\xE5\x93o\x98^\x90\x94 5 \x82\xF0\x92"
       "\xB4\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7"},
      // 3行目のエントリ 21X の番号が 00～20 の外です
      {{Kind::kEntryNumberOutOfRange, 3, "21X"},
       "3\x8Ds\x96\xDA\x82\xCC\x83G\x83\x93\x83g\x83\x8A 21X \x82\xCC\x94\xD4\x8D\x86\x82\xAA 00"
       "\x81`20 \x82\xCC\x8AO\x82\xC5\x82\xB7"},
  };
  for (const Case& c : cases) {
    // Capacity 5 goes to every case, yet only SIGN_06 may show it.
    EXPECT_EQ(RejectionLine("korva.cfg", c.rejection, 5), "korva98: korva.cfg: " + c.reason)
        << c.rejection.line;
  }
}

TEST(DiagnosticsTest, UnknownOptionLine) {
  // 不明なオプションです
  EXPECT_EQ(UnknownOptionLine("--x"),
            "korva98: --x: \x95s\x96\xBE\x82\xC8\x83I\x83v\x83V\x83\x87\x83\x93\x82\xC5\x82\xB7");
}

}  // namespace
}  // namespace korva
