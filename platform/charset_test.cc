#include "platform/charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/range_ends.h"

namespace korva {
namespace {

// CP932 bytes and the same text in UTF-8.
struct Pair {
  std::string cp932;
  std::string utf8;
};

const std::vector<Pair> kConvertible = {
    {"MAIL.TXT 05", "MAIL.TXT 05"},
    {"\\~", "\\~"},                              // 0x5C and 0x7E stay ASCII
    {"\x81\x60", "\xEF\xBD\x9E"},                // ～ U+FF5E
    {"\x83\x5C", "\xE3\x82\xBD"},                // ソ: second byte 0x5C
    {"\xB1", "\xEF\xBD\xB1"},                    // ｱ half-width katakana
    {"\x8A\xBF\x8E\x9A", "\xE6\xBC\xA2\xE5\xAD\x97"},  // 漢字
    {"", ""},
};

TEST(CharsetTest, Utf8AndCp932ConvertBothWays) {
  Charset utf8("UTF-8");
  EXPECT_FALSE(utf8.passes_cp932_through());
  for (const Pair& pair : kConvertible) {
    std::string out;
    EXPECT_TRUE(utf8.ToCp932(pair.utf8, &out)) << pair.utf8;
    EXPECT_EQ(out, pair.cp932);
    EXPECT_TRUE(utf8.FromCp932(pair.cp932, &out)) << pair.utf8;
    EXPECT_EQ(out, pair.utf8);
  }
}

TEST(CharsetTest, WaveDashAlsoBecomesTheCp932Tilde) {
  Charset utf8("utf8");
  std::string out;
  ASSERT_TRUE(utf8.ToCp932("\xE3\x80\x9C", &out));  // 〜 U+301C
  EXPECT_EQ(out, "\x81\x60");
}

TEST(CharsetTest, TextWithoutCp932FormIsRefused) {
  Charset utf8("UTF-8");
  std::string out;
  EXPECT_FALSE(utf8.ToCp932("caf\xC3\xA9", &out));   // é has no CP932 form
  EXPECT_FALSE(utf8.ToCp932("\xFF" "abc", &out));    // not UTF-8 at all
  EXPECT_FALSE(utf8.FromCp932("\x85\x40", &out));    // unassigned CP932 code
  EXPECT_FALSE(utf8.FromCp932("AB\x81", &out));      // lead byte cut off
}

TEST(CharsetTest, OtherLocaleSetsConvertThroughIconv) {
  Charset euc("EUC-JP");
  std::string out;
  ASSERT_TRUE(euc.FromCp932("\x83\x5C", &out));
  EXPECT_EQ(out, "\xA5\xBD");
  ASSERT_TRUE(euc.ToCp932("\xA5\xBD", &out));
  EXPECT_EQ(out, "\x83\x5C");
}

TEST(CharsetTest, Cp932AndAsciiLocalesPassBytesThrough) {
  const std::string bytes = "\x83\x5C\xFF\x85\x40\x81";  // even invalid ones
  for (const char* codeset : {"ANSI_X3.4-1968", "ASCII", "us-ascii", "CP932", "SHIFT_JIS",
                              "SJIS", "WINDOWS-31J", "Shift-JIS", "", "NO-SUCH-SET"}) {
    Charset charset(codeset);
    EXPECT_TRUE(charset.passes_cp932_through()) << codeset;
    std::string out;
    EXPECT_TRUE(charset.ToCp932(bytes, &out));
    EXPECT_EQ(out, bytes) << codeset;
    EXPECT_TRUE(charset.FromCp932(bytes, &out));
    EXPECT_EQ(out, bytes) << codeset;
    EXPECT_EQ(charset.FromCp932ForDisplay(bytes), bytes) << codeset;
  }
}

// ASCII is the same bytes in the locale's set and in CP932, so it needs no
// conversion; the first byte above 0x7F still converts.
TEST(CharsetTest, AsciiPassesAsItIsAndTheFirstOtherByteConverts) {
  const std::string ascii = std::string("\x01\t\r\n ~\\mail.TXT\x7F") + '\0';
  Charset utf8("UTF-8");
  std::string out;
  ASSERT_TRUE(utf8.ToCp932(ascii, &out));
  EXPECT_EQ(out, ascii);
  ASSERT_TRUE(utf8.FromCp932(ascii, &out));
  EXPECT_EQ(out, ascii);
  EXPECT_EQ(utf8.FromCp932ForDisplay(ascii), ascii);
  EXPECT_EQ(utf8.FoldCase("mail.txt"), "MAIL.TXT");
  ASSERT_TRUE(utf8.ToCp932("\xE3\x82\xBD", &out));
  EXPECT_EQ(out, "\x83\x5C");
  EXPECT_FALSE(utf8.passes_cp932_through());
  EXPECT_TRUE(utf8.is_utf8());
}

TEST(CharsetTest, DisplayReplacesWhatDoesNotConvertAndKeepsLineEnds) {
  Charset utf8("UTF-8");
  EXPECT_EQ(utf8.FromCp932ForDisplay("\x81\x60\r\n"), "\xEF\xBD\x9E\r\n");
  EXPECT_EQ(utf8.FromCp932ForDisplay("A\x85\x40" "B"), "A?B");  // one ? per character
  EXPECT_EQ(utf8.FromCp932ForDisplay("A\x81\r\n"), "A?\r\n");   // stray lead byte
  EXPECT_EQ(utf8.FromCp932ForDisplay("\xA0\x83\x5C"), "?\xE3\x82\xBD");
  EXPECT_EQ(utf8.FromCp932ForDisplay("AB\x81"), "AB?");
}

TEST(CharsetTest, FoldCaseLeavesSecondBytesAloneOnlyWhenBytesAreCp932) {
  Charset cp932("CP932");
  Charset utf8("UTF-8");
  // ヂ is 0x83 0x61: its second byte is "a" only by accident.
  EXPECT_EQ(cp932.FoldCase("mail\x83\x61x.txt"), "MAIL\x83\x61X.TXT");
  EXPECT_EQ(cp932.FoldCase("\x82\x81"), "\x82\x81");  // full-width ａ is no ASCII letter
  EXPECT_EQ(utf8.FoldCase("/tmp/Mail\xE3\x83\x82.txt"), "/TMP/MAIL\xE3\x83\x82.TXT");
}

TEST(CharsetTest, FoldCaseAtTheRangeEnds) {
  Charset cp932("CP932");
  Charset utf8("UTF-8");
  for (const auto& end : range_ends::kLeadByteEnds) {
    const std::string name = std::string(1, end.byte) + "ab";
    EXPECT_EQ(cp932.FoldCase(name), std::string(1, end.byte) + (end.lead ? "aB" : "AB"))
        << static_cast<int>(static_cast<unsigned char>(end.byte));
    // Host bytes that are not CP932 have no second bytes to skip.
    EXPECT_EQ(utf8.FoldCase(name), std::string(1, end.byte) + "AB");
  }
  for (const auto& end : range_ends::kAsciiCaseEnds) {
    EXPECT_EQ(cp932.FoldCase(std::string(1, end.c)), std::string(1, end.upper)) << end.c;
    EXPECT_EQ(utf8.FoldCase(std::string(1, end.c)), std::string(1, end.upper)) << end.c;
  }
  for (const auto& end : range_ends::kFullWidthEnds) EXPECT_EQ(cp932.FoldCase(end.c), end.c);
}

}  // namespace
}  // namespace korva
