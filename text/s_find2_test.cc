/*
 * Runs a table of searches through S_FIND2 against one shared list and compares the returned slot
 * with the expected one. The test body runs once per row, so a new case needs only a new row.
 * Expected results are indexes into the shared list, so inserting or reordering its entries means
 * revisiting the rows. An empty list is tested apart, since the rows all search the shared one.
 */
#include "text/s_find2.h"

#include <gtest/gtest.h>

#include <vector>

namespace korva {
namespace {

// "OAR" stands in slots 1 and 3, so the start of the range decides which is found.
const std::vector<TextLine> kList = {
    "ZERO",      // 0
    "BOARD",     // 1
    "",          // 2
    "MY BOARD",  // 3
    "\x83\x41",  // 4: ア, second byte "A"
    "tail",      // 5
    "\x82\x61",  // 6: Ｂ
};

struct FindCase {
  const char* what;
  TextLine key;
  int first;
  // Inclusive; it may lie past the list or below first.
  int last;
  bool nocase;
  bool exact;
  // The expected slot, counted from the start of the list and not from first; -1 for no match.
  int found;
};

class FindTest : public testing::TestWithParam<FindCase> {};

TEST_P(FindTest, ReturnsFirstMatchingSlot) {
  const FindCase& c = GetParam();
  SCOPED_TRACE(c.what);
  EXPECT_EQ(S_FIND2(kList, c.key, c.first, c.last, c.nocase, c.exact), c.found);
}

// Rows fill FindCase by position, nocase before exact; swapping the two still compiles. Range -3
// to 100 is clamped to 0 to 6, so "tail" is found at 5.
const FindCase kFindCases[] = {
    {"exact", "BOARD", 1, 6, false, true, 1},
    {"exact without case", "board", 1, 6, true, true, 1},
    {"exact with case", "board", 1, 6, false, true, -1},
    {"exact is not substring", "OAR", 1, 6, false, true, -1},
    {"empty key exact matches empty slot", "", 1, 6, false, true, 2},
    {"empty key exact without case", "", 1, 6, true, true, 2},
    {"empty key by substring matches nothing", "", 1, 6, false, false, -1},
    {"empty key by substring without case", "", 0, 6, true, false, -1},
    {"last below first", "BOARD", 1, 0, true, true, -1},
    {"substring", "OAR", 1, 6, false, false, 1},
    {"substring from first", "OAR", 2, 6, false, false, 3},
    {"substring without case", "oar", 2, 6, true, false, 3},
    {"substring with case", "oar", 1, 6, false, false, -1},
    {"substring key longer than slot", "BOARDS", 1, 6, true, false, -1},
    {"slot 0 when asked", "ZERO", 0, 6, false, true, 0},
    {"slot 0 not visited from 1", "ZERO", 1, 6, false, true, -1},
    {"last slot not passed", "tail", 1, 4, false, true, -1},
    {"range beyond the list clamped", "tail", -3, 100, false, true, 5},
    {"range wholly beyond the list", "tail", 7, 10, false, true, -1},
    {"range wholly below the list", "ZERO", -5, -1, false, true, -1},
    // ヂ (0x83 0x61) and ア (0x83 0x41): second bytes are not letters.
    {"second byte not case-folded", "\x83\x61", 1, 6, true, true, -1},
    {"second byte not folded in substring", "\x83\x61", 1, 6, true, false, -1},
    {"double-byte exact without case", "\x83\x41", 1, 6, true, true, 4},
    // ｂ (0x82 0x82) upper-cases to Ｂ (0x82 0x61).
    {"full-width letter without case", "\x82\x82", 1, 6, true, true, 6},
    {"full-width letter with case", "\x82\x82", 1, 6, false, true, -1},
    // The substring search is by bytes: "A" is found in the second byte of ア.
    {"substring search is by bytes", "a", 4, 6, true, false, 4},
};

INSTANTIATE_TEST_SUITE_P(Table, FindTest, testing::ValuesIn(kFindCases));

TEST(FindListTest, EmptyList) {
  EXPECT_EQ(S_FIND2({}, "A", 0, 10, true, true), -1);
  // An exact empty key passes the early return, so here the clamped range, 0 to -1, gives the -1.
  EXPECT_EQ(S_FIND2({}, "", 0, 10, false, true), -1);
}

}  // namespace
}  // namespace korva
