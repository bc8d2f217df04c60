#include "text/s_separa.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/range_ends.h"
#include "text/fatal_error.h"

namespace korva {
namespace {

struct SplitCase {
  const char* what;
  TextLine s;
  TextLine delims;
  std::vector<TextLine> before;  // the list as passed; its size is fixed
  std::vector<TextLine> after;
  int count;
};

class SplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, FillsSlotsAndCounts) {
  const SplitCase& c = GetParam();
  SCOPED_TRACE(c.what);
  std::vector<TextLine> list = c.before;
  int count = S_SEPARA(list, c.s, c.delims);
  EXPECT_EQ(list, c.after);
  EXPECT_EQ(count, c.count);
}

// Slot 0 holds "0" throughout: it is never written.
const SplitCase kSplitCases[] = {
    {"header", "DW;BOARD;TITLE", ";", {"0", "", "", "", ""}, {"0", "DW", "BOARD", "TITLE", ""}, 3},
    {"empty fields", "A;;B;", ";", {"0", "", "", "", ""}, {"0", "A", "", "B", ""}, 4},
    {"leading delimiter", ";A", ";", {"0", "", ""}, {"0", "", "A"}, 2},
    {"only delimiters", ";;", ";", {"0", "", "", ""}, {"0", "", "", ""}, 3},
    {"empty line leaves list alone", "", ";", {"0", "x", "y"}, {"0", "x", "y"}, 0},
    {"appends to what a slot holds", "Y", ";", {"0", "X"}, {"0", "XY"}, 1},
    {"appends to every field", "b;d", ";", {"0", "a", "c"}, {"0", "ab", "cd"}, 2},
    {"any of several delimiters", "A,B;C", ";,", {"0", "", "", ""}, {"0", "A", "B", "C"}, 3},
    {"no delimiters", "A;B", "", {"0", ""}, {"0", "A;B"}, 1},
    {"more fields than slots are counted", "a;b;c;d", ";", {"0", "", ""}, {"0", "a", "b"}, 4},
    {"list with slot 0 only", "a;b", ";", {"0"}, {"0"}, 2},
    {"empty list", "a;b", ";", {}, {}, 2},
    // ソ is 0x83 0x5C: its second byte is "\" but the character is whole.
    {"second byte is no delimiter", "\x83\x5C\\A", "\\", {"0", "", ""}, {"0", "\x83\x5C", "A"}, 2},
    // With ソ as the delimiter, a lone "\" is not it.
    {"double-byte delimiter taken whole", "A\\B\x83\x5C" "C", "\x83\x5C", {"0", "", ""},
     {"0", "A\\B", "C"}, 2},
    // ；(0x81 0x47) as delimiter; "G" is 0x47.
    {"full-width delimiter", "G\x81\x47H", "\x81\x47", {"0", "", ""}, {"0", "G", "H"}, 2},
    // ｱ (0xB1) is a single-byte character.
    {"half-width katakana delimiter", "1\xB1" "2", "\xB1", {"0", "", ""}, {"0", "1", "2"}, 2},
    // A lead byte as the last byte is no character and enters no field.
    {"lone lead byte at the end dropped", "AB\x82", ";", {"0", ""}, {"0", "AB"}, 1},
    {"lone lead byte after a delimiter", "A;\x82", ";", {"0", "", ""}, {"0", "A", ""}, 2},
    {"double-byte characters copied whole", "\x8A\xBF;\x8E\x9A", ";", {"0", "", ""},
     {"0", "\x8A\xBF", "\x8E\x9A"}, 2},  // 漢;字
};

INSTANTIATE_TEST_SUITE_P(Table, SplitTest, testing::ValuesIn(kSplitCases));

TEST(SplitTest, LeadByteRangeEnds) {
  for (const auto& end : range_ends::kLeadByteEnds) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(end.byte)));
    // After a lead byte the ";" is a second byte, not a delimiter.
    const std::string lead(1, end.byte);
    std::vector<TextLine> list(4);
    int count = S_SEPARA(list, lead + ";x", ";");
    if (end.lead) {
      EXPECT_EQ(count, 1);
      EXPECT_EQ(list[1], lead + ";x");
    } else {
      EXPECT_EQ(count, 2);
      EXPECT_EQ(list[1], lead);
      EXPECT_EQ(list[2], "x");
    }
  }
}

TEST(SplitLimitTest, FieldMayReachButNotPassMaxTextLine) {
  std::vector<TextLine> list = {"", TextLine(kMaxTextLine - 1, 'x')};
  S_SEPARA(list, "y", ";");
  EXPECT_EQ(list[1].size(), kMaxTextLine);

  try {
    S_SEPARA(list, "z", ";");
    FAIL() << "no error for a field longer than " << kMaxTextLine;
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code(), err::kIllegalArgument);
    // Raised inside this module, so the report names it.
    EXPECT_TRUE(std::string_view(error.where().file_name()).ends_with("s_separa.cc"));
  }
  EXPECT_EQ(list[1].size(), kMaxTextLine);
}

TEST(SplitLimitTest, CountPassesSixteenBits) {
  std::vector<TextLine> list(11);
  EXPECT_EQ(S_SEPARA(list, TextLine(kMaxTextLine, ';'), ";"), 32768);
}

}  // namespace
}  // namespace korva
