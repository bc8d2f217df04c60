// Whole runs with the clock pinned. The signatures a run writes follow from
// the seconds at start-up and the sizes of korva.cfg and the message file
// alone, so each expected output below is derived from those three numbers.
//
// How a run draws: the state starts at 327680 (0x050000). Seed(v) keeps the
// low byte and puts into bits 8-23 the XOR of the 16-bit words at bytes 4-5
// and 6-7 of the double v. A draw steps x = (x * 16598013 + 12820163) mod
// 2^24 and gives x / 2^24. ReseedFromLength(n) draws r, then seeds
// (n + floor(r * 1000)) mod 35000. After Seed(seconds), korva.cfg's length
// and the message file's length, the message pass draws once before every
// line it reads and once per placeholder, whose choice is
// floor(r * count) + 1 (the product rounded to single precision first).
// faketime -f without a fraction holds the clock at .00 hundredths, so
// Seconds() is the pinned second itself.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace korva::testing {
namespace {

// よろしくお願いします
const std::string kRegards =
    "\x82\xE6\x82\xEB\x82\xB5\x82\xAD\x82\xA8\x8A\xE8\x82\xA2\x82\xB5\x82\xDC\x82\xB7";

// 257 bytes: SIGN_01..03 (one, two and one Shift-JIS line), board FOO with
// three entries (the third of three lines), board _MAIL_ with one entry,
// BAR excluded.
const std::string kConfig = CrLf({
    "MAIL", "DEF_SIGN", "--",
    "SIGN_01", "S1", "SIGN_END",
    "SIGN_02", "S2a", "S2b", "SIGN_END",
    "SIGN_03", kRegards, "SIGN_END",
    "BOARD_01", "01FOO", "F1", "END", "02FOO", "F2", "END",
    "03FOO", "F3a", "F3b", "F3c", "BOARD_END",
    "BOARD_02", "01_MAIL_", "M1", "END", "BOARD_END",
    "LINE_01", "BAR", "LINE_END",
    "END"});

struct SignedRun {
  std::string name;
  std::string faketime;
  std::string messages;
  std::size_t message_size;  // the length the derivation used
  std::string expected;
};

TEST(SigningTest, SignaturesFollowFromTheClockAndTheFileSizes) {
  KORVA_NEEDS_FAKETIME();
  ASSERT_EQ(kConfig.size(), 257u);
  const std::vector<SignedRun> runs = {
      // Seed(7): 7.0 is 0x401C000000000000, so x = 0x401C00 = 4201472.
      // korva.cfg: draw leaves 7555779, r = 0.4503595, 257 + 450 = 707,
      //   Seed(707) (0x4086 XOR 0x1800 = 0x5886) gives x = 5801667.
      // MAIL.TXT (23 bytes): draw leaves 3987066, r = 0.2376477,
      //   23 + 237 = 260, Seed(260) gives x = 28794.
      // Pass: 1 leaves 3454293 (read header), 2 leaves 5313220 (read «--»),
      //   3 leaves 8418935: 0.5018076 x 3 = 1.505, entry 2 of FOO's 3 «F2»;
      //   4 leaves 5560158 (read /ES).
      {"one board message at second 07", "2026-01-01 12:00:07", CrLf({"DW;FOO;Hello", "--", "/ES"}),
       23, CrLf({"DW;FOO;Hello", "F2", "/ES"})},
      // Seed(13): x = 0x402A00 = 4205056.
      // korva.cfg: draw leaves 2826435, r = 0.1684687, 257 + 168 = 425,
      //   x = 13662915.
      // MAIL.TXT (30 bytes): draw leaves 10812026, r = 0.6444470,
      //   30 + 644 = 674, x = 5277050.
      // Pass: 1 leaves 14186069 (header), 2 leaves 11128772 (first «--»),
      //   3 leaves 11157367: 0.6650309 x 3 = 1.995, SIGN_02 «S2a» «S2b»;
      //   4 leaves 3898462 («mid»), 5 leaves 8617 (second «--»),
      //   6 leaves 12131784: 0.7231107 x 3 = 2.169, SIGN_03 «よろしく…»;
      //   7 leaves 2712939 (/ES).
      {"two placeholders drawing apart at second 13", "2026-01-01 12:00:13",
       CrLf({"DW;other;x", "--", "mid", "--", "/ES"}), 30,
       CrLf({"DW;other;x", "S2a", "S2b", "mid", kRegards, "/ES"})},
      // Seed(21): x = 0x403500 = 4207872.
      // korva.cfg: draw leaves 1507267, r = 0.0898401, 257 + 89 = 346,
      //   x = 14710211.
      // MAIL.TXT (102 bytes): draw leaves 2165114, r = 0.1290509,
      //   102 + 129 = 231, x = 10513530.
      // Pass: 1-4 read «memo», «--», the DJ header and its «--»
      //   (4 leaves 11768670); 5 leaves 11787433: 0.7025858 x 3 = 2.108,
      //   FOO entry 3 «F3a» «F3b» «F3c»; 6 /ES; 7 «dm;someone»; 8 «--»;
      //   9 leaves 11649597: _MAIL_ has one entry, «M1»; 10 /es;
      //   11-13 the excluded BAR message, copied; 14-17 «DR;Foo;y», «--x»,
      //   « --», «--» (17 leaves 15137829); 18 leaves 10059348:
      //   0.5995839 x 3 = 1.799, FOO entry 2 «F2»; 19 leaves 9008071 (/ES).
      {"several kinds of message at second 21", "2026-01-01 12:00:21",
       CrLf({"memo", "--", "DJ;a;b;FOO;t", "--", "/ES", "dm;someone", "--", "/es", "DW;bar;x", "--",
             "/ES", "DR;Foo;y", "--x", " --", "--", "/ES"}),
       102,
       CrLf({"memo", "--", "DJ;a;b;FOO;t", "F3a", "F3b", "F3c", "/ES", "dm;someone", "M1", "/es",
             "DW;bar;x", "--", "/ES", "DR;Foo;y", "--x", " --", "F2", "/ES"})},
  };
  for (const SignedRun& run : runs) {
    SCOPED_TRACE(run.name);
    ASSERT_EQ(run.messages.size(), run.message_size);
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", run.messages);
    ToolRun result = RunTool(dir, {"20", "MAIL.TXT"}, run.faketime);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, BannerScreen());
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), run.expected);
    EXPECT_FALSE(dir.Has("MAIL.tmp"));
    EXPECT_EQ(dir.Bytes("korva.cfg"), kConfig);
  }
}

// "\r\n" SSSS:OOOO "\r\n" with upper-case hexadecimal digits.
bool IsAddressLine(const std::string& text) {
  if (text.size() != 11 || text[4] != ':' || text.substr(9) != "\r\n") return false;
  for (int i : {0, 1, 2, 3, 5, 6, 7, 8}) {
    char c = text[static_cast<std::size_t>(i)];
    if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'A' && c <= 'F')) return false;
  }
  return true;
}

TEST(SigningTest, ABodyCutOffByTheEndOfTheFileStopsTheRun) {
  KORVA_NEEDS_FAKETIME();
  ScratchDir dir;
  dir.Put("korva.cfg", kConfig);
  const std::string messages = CrLf({"DW;other;x", "--x", "hello"});
  dir.Put("MAIL.TXT", messages);
  ToolRun run = RunTool(dir, {"20", "MAIL.TXT"}, "2026-01-01 12:00:07");
  EXPECT_EQ(run.status, 2);
  const std::string expected = BannerScreen() + "\r\n" +
                               Sjis("ファイルの終わりに達しました(ERR=62)") +
                               "\r\nmodule=KORVA98  at address ";
  ASSERT_EQ(run.output.substr(0, expected.size()), expected) << run.output;
  EXPECT_TRUE(IsAddressLine(run.output.substr(expected.size()))) << run.output;
  EXPECT_EQ(dir.Bytes("MAIL.TXT"), messages);
  // The run failed before the replace: its work file is gone.
  EXPECT_FALSE(dir.Has("MAIL.tmp"));
}

struct LineEndCase {
  std::string name;
  std::string messages;
  std::vector<std::string> lines;
};

TEST(SigningTest, EveryLineComesOutWithCrLf) {
  KORVA_NEEDS_FAKETIME();
  // _MAIL_ has a single entry, so the DM placeholder is «M1» whatever the
  // draws.
  const std::vector<LineEndCase> cases = {
      {"bare CR line ends", "DM;someone\r--\r/ES\rplain\r", {"DM;someone", "M1", "/ES", "plain"}},
      {"last line without terminator", "plain\r\nDM;someone\r\n--\r\n/ES\r\nlast",
       {"plain", "DM;someone", "M1", "/ES", "last"}},
  };
  for (const LineEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Put("korva.cfg", kConfig);
    dir.Put("MAIL.TXT", c.messages);
    ToolRun run = RunTool(dir, {"20", "MAIL.TXT"}, "2026-01-01 12:00:07");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, BannerScreen());
    EXPECT_EQ(dir.Bytes("MAIL.TXT"), CrLf(c.lines));
    EXPECT_FALSE(dir.Has("MAIL.tmp"));
  }
}

}  // namespace
}  // namespace korva::testing
