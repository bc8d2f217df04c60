#include "lines/encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/range_ends.h"

namespace korva {
namespace {

struct ScanCase {
  std::string name;
  std::vector<std::string> lines;  // each scanned, then its end
  Encoding encoding;
  // The offset of the first sequence of three or four bytes, or of the
  // byte-order mark, whatever comes after it.
  std::int64_t evidence = EncodingScan::kNone;
};

// Scans `lines` one after another, each line's bytes split into two scans
// at every position, so that no sequence depends on one call.
void ExpectScan(const ScanCase& c) {
  std::size_t longest = 0;
  for (const std::string& line : c.lines) longest = std::max(longest, line.size());
  for (std::size_t split = 0; split <= longest; ++split) {
    EncodingScan scan;
    std::int64_t offset = 0;
    for (const std::string& line : c.lines) {
      const std::size_t cut = std::min(split, line.size());
      scan.Scan(line.data(), cut, offset);
      scan.Scan(line.data() + cut, line.size() - cut, offset + static_cast<std::int64_t>(cut));
      scan.EndLine();
      offset += static_cast<std::int64_t>(line.size()) + 2;  // and its CR LF
    }
    EXPECT_EQ(scan.encoding(), c.encoding) << c.name << ", split at " << split;
    EXPECT_EQ(scan.utf8_evidence(), c.evidence) << c.name << ", split at " << split;
  }
}

TEST(EncodingScanTest, TellsUtf8FromShiftJis) {
  const std::vector<ScanCase> cases = {
      {"nothing", {}, Encoding::kAscii},
      {"ASCII", {"DW;FOO;x", "hello", "/ES"}, Encoding::kAscii},
      {"UTF-8 Japanese", {"abc", "\xE5\xB1\xB1\xE7\x94\xB0"}, Encoding::kUtf8, 5},  // 山田
      {"Shift-JIS Japanese", {"\x8E\x52\x93\x63"}, Encoding::kShiftJis},            // 山田
      // ﾏｷ in Shift-JIS is the two-byte UTF-8 sequence of U+03F7.
      {"half-width katakana pair", {"\xCF\xB7"}, Encoding::kShiftJis},
      {"two-byte UTF-8 only", {"caf\xC3\xA9"}, Encoding::kShiftJis},
      {"four-byte sequence", {"\xF0\x9F\x98\x80"}, Encoding::kUtf8, 0},
      {"valid, then one byte that is not", {"\xE5\xB1\xB1", "\x8E\x52"}, Encoding::kShiftJis, 0},
      {"a sequence cut by the line end", {"\xE5\xB1", "\xB1"}, Encoding::kShiftJis},
      {"a sequence cut by the end", {"\xE5\xB1\xB1\xE5\xB1"}, Encoding::kShiftJis, 0},
      // U+FEFF is a byte-order mark only as the file's first bytes, which
      // the reader tells; scanned, it is one more sequence.
      {"U+FEFF, then Shift-JIS", {"\xEF\xBB\xBF", "\x8E\x52"}, Encoding::kShiftJis, 0},
  };
  for (const ScanCase& c : cases) ExpectScan(c);
}

TEST(EncodingScanTest, SequencesAtTheEndsOfTheirRanges) {
  const std::vector<ScanCase> cases = {
      // Lead bytes: 0xC2-0xDF, 0xE0-0xEF, 0xF0-0xF4 and the bytes beside.
      {"C1 80 (overlong)", {"\xC1\x80\xE3\x81\x82"}, Encoding::kShiftJis},
      {"C2 80", {"\xC2\x80\xE3\x81\x82"}, Encoding::kUtf8, 2},
      {"DF BF", {"\xDF\xBF\xE3\x81\x82"}, Encoding::kUtf8, 2},
      {"E0 A0 80", {"\xE0\xA0\x80"}, Encoding::kUtf8, 0},
      {"E0 9F BF (overlong)", {"\xE0\x9F\xBF"}, Encoding::kShiftJis},
      {"EC BF BF", {"\xEC\xBF\xBF"}, Encoding::kUtf8, 0},
      {"ED 9F BF", {"\xED\x9F\xBF"}, Encoding::kUtf8, 0},
      {"ED A0 80 (surrogate)", {"\xED\xA0\x80"}, Encoding::kShiftJis},
      {"EF BF BF", {"\xEF\xBF\xBF"}, Encoding::kUtf8, 0},
      {"F0 90 80 80", {"\xF0\x90\x80\x80"}, Encoding::kUtf8, 0},
      {"F0 8F BF BF (overlong)", {"\xF0\x8F\xBF\xBF"}, Encoding::kShiftJis},
      {"F4 8F BF BF", {"\xF4\x8F\xBF\xBF"}, Encoding::kUtf8, 0},
      {"F4 90 80 80 (above U+10FFFF)", {"\xF4\x90\x80\x80"}, Encoding::kShiftJis},
      {"F5 80 80 80", {"\xF5\x80\x80\x80"}, Encoding::kShiftJis},
      // Continuation bytes: 0x80-0xBF.
      {"E3 7F 82", {"\xE3\x7F\x82"}, Encoding::kShiftJis},
      {"E3 C0 82", {"\xE3\xC0\x82"}, Encoding::kShiftJis},
      {"a continuation byte alone", {"\x80"}, Encoding::kShiftJis},
      {"0x7F is ASCII", {"\x7F"}, Encoding::kAscii},
  };
  for (const ScanCase& c : cases) ExpectScan(c);
}

TEST(EncodingScanTest, HalfWidthKatakanaPairsAreNeverUtf8) {
  // Pairs from the ends of the half-width range 0xA1-0xDF: those that are
  // valid two-byte UTF-8 (0xC2-0xDF then 0xA1-0xBF) still hold Shift-JIS.
  for (char first : {'\xA1', '\xC1', '\xC2', '\xDF'}) {
    for (char second : {'\xA1', '\xBF', '\xC0', '\xDF'}) {
      ExpectScan({"katakana pair", {std::string{first, second}}, Encoding::kShiftJis});
    }
  }
  // And a Shift-JIS character at each end of the lead-byte ranges.
  for (const range_ends::LeadByteEnd& end : range_ends::kLeadByteEnds) {
    if (!end.lead) continue;
    for (char trail : {'\x40', '\x7E', '\x80', '\xFC'}) {
      ExpectScan({"double-byte character", {std::string{end.byte, trail}}, Encoding::kShiftJis});
    }
  }
}

TEST(EncodingScanTest, SettlesAtTheFirstByteThatIsNotUtf8) {
  EncodingScan scan;
  const std::string bytes = "ab\xE3\x81\x82\x8E\x52\xE3\x81\x82";
  scan.Scan(bytes.data(), bytes.size(), 100);
  EXPECT_TRUE(scan.settled());
  EXPECT_EQ(scan.first_high_byte(), 102);
  EXPECT_EQ(scan.utf8_evidence(), 102);
  EXPECT_EQ(scan.encoding(), Encoding::kShiftJis);
  EncodingScan open;
  open.Scan(bytes.data(), 5, 0);
  EXPECT_FALSE(open.settled());
  EXPECT_EQ(open.encoding(), Encoding::kUtf8);
}

TEST(EncodingScanTest, TheByteOrderMarkSettlesUtf8) {
  EncodingScan scan;
  scan.StartsWithByteOrderMark();
  EXPECT_TRUE(scan.settled());
  const std::string sjis = "\x8E\x52";
  scan.Scan(sjis.data(), sjis.size(), 3);
  EXPECT_EQ(scan.encoding(), Encoding::kUtf8);
  EXPECT_EQ(scan.utf8_evidence(), 0);
}

TEST(EncodingTest, OnlyUtf8AgainstShiftJisClashes) {
  EXPECT_TRUE(Clash(Encoding::kUtf8, Encoding::kShiftJis));
  EXPECT_TRUE(Clash(Encoding::kShiftJis, Encoding::kUtf8));
  for (Encoding same : {Encoding::kAscii, Encoding::kShiftJis, Encoding::kUtf8}) {
    EXPECT_FALSE(Clash(same, same));
    EXPECT_FALSE(Clash(Encoding::kAscii, same));
    EXPECT_FALSE(Clash(same, Encoding::kAscii));
  }
}

}  // namespace
}  // namespace korva
