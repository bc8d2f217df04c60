#include "text/s_find2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <array>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "text/fatal_error.h"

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

// The lists a header's destination is looked up in: 10 excluded names
// and 20 board section names, slot 0 unused.
using Excluded = std::array<TextLine, 11>;
using Boards = std::array<TextLine, 21>;

// Expects `key` to find `excluded` and `board` (the S_FIND2 slots, or
// -1), and S_FIND2 to find the same in each list; an ASCII key both ways.
void ExpectFound(const S_FIND2Index& index, const Excluded& excluded, int last_excluded,
                 const Boards& boards, int last_board, const TextLine& key, int in_excluded,
                 int board) {
  SCOPED_TRACE(testing::PrintToString(key));
  EXPECT_EQ(S_FIND2(excluded, key, 1, last_excluded, true, true), in_excluded);
  EXPECT_EQ(S_FIND2(boards, key, 1, last_board, true, true), board);
  EXPECT_EQ(index.Find(key), (S_FIND2Index::Found{in_excluded, board}));
  const bool ascii = std::ranges::all_of(key, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    EXPECT_EQ(index.FindAscii(key), (S_FIND2Index::Found{in_excluded, board}));
  }
}

TEST(FindIndexTest, FindsTheFirstSlotOfANameIgnoringCase) {
  Excluded excluded{};
  excluded[1] = "News";
  excluded[2] = "";  // an empty slot matches no name
  excluded[3] = "\x83\x65\x83\x58\x83\x67" "abc";  // katakana then ASCII letters
  excluded[4] = "past";                            // after the last slot in use
  excluded[5] = "\x82\x81\x82\x82";                // full-width ａｂ
  Boards boards{};
  boards[1] = "tech";
  boards[2] = "NEWS";
  boards[3] = "Tech";  // the same name again: slot 1 is the one found
  boards[4] = "a";
  boards[5] = "\xB6\xC5";  // half-width kana
  boards[6] = "\x83\x61";  // ヂ: its second byte is "a", no letter
  boards[20] = "z";        // the last slot there is
  const int last_excluded = 3;
  const S_FIND2Index index({FindSlice{excluded, 1, last_excluded}, FindSlice{boards, 1, 20}});
  const struct {
    TextLine key;
    int excluded;
    int board;
  } cases[] = {
      {"news", 1, 2},
      {"NeWs", 1, 2},
      {"TECH", -1, 1},
      {"tech", -1, 1},
      {"A", -1, 4},
      {"Z", -1, 20},
      {"z", -1, 20},
      {"\x83\x65\x83\x58\x83\x67" "ABC", 3, -1},
      {"\x83\x65\x83\x58\x83\x67" "aBc", 3, -1},
      {"\xB6\xC5", -1, 5},
      {"\x83\x61", -1, 6},
      {"\x83\x41", -1, -1},  // ア is not ヂ upper-cased
      {"past", -1, -1},
      {"\x82\x60\x82\x61", -1, -1},  // ＡＢ: full-width ａｂ is past the last slot
      {"new", -1, -1},
      {"newss", -1, -1},
      // An empty key finds an empty slot, as S_FIND2 does; the header
      // never asks for one.
      {"", 2, 7},
  };
  for (const auto& c : cases) ExpectFound(index, excluded, last_excluded, boards, 20, c.key, c.excluded, c.board);
}

TEST(FindIndexTest, LeavesOutSlotsPastTheLastAndOutsideTheList) {
  Excluded excluded{};
  excluded[10] = "ten";
  Boards boards{};
  boards[5] = "five";
  boards[6] = "six";
  // Last slots beyond the lists' ends, and a first slot below 0.
  const S_FIND2Index wide({FindSlice{excluded, -3, 40}, FindSlice{boards, 1, 5}});
  ExpectFound(wide, excluded, 40, boards, 5, "TEN", 10, -1);
  ExpectFound(wide, excluded, 40, boards, 5, "FIVE", -1, 5);
  ExpectFound(wide, excluded, 40, boards, 5, "SIX", -1, -1);
  const S_FIND2Index none({FindSlice{excluded, 1, 0}, FindSlice{boards, 1, -1}});
  ExpectFound(none, excluded, 0, boards, -1, "TEN", -1, -1);
  ExpectFound(none, excluded, 0, boards, -1, "", -1, -1);
}

// Names alike in everything the table starts its search from still find
// their own slots, and a key like them that is none of them is found not
// to be there: 30 names starting at the same entry.
TEST(FindIndexTest, NamesThatShareAnEntryAreToldApart) {
  Excluded excluded{};
  Boards boards{};
  for (int i = 1; i <= 10; ++i) excluded[i] = std::string("X") + static_cast<char>('a' + i) + "MQ";
  for (int i = 1; i <= 20; ++i) boards[i] = std::string("X") + static_cast<char>('A' + i) + "MQ";
  const S_FIND2Index index({FindSlice{excluded, 1, 10}, FindSlice{boards, 1, 20}});
  for (int i = 1; i <= 10; ++i) {
    ExpectFound(index, excluded, 10, boards, 20, std::string("x") + static_cast<char>('a' + i) + "mq", i, i);
  }
  for (int i = 11; i <= 20; ++i) {
    ExpectFound(index, excluded, 10, boards, 20, std::string("X") + static_cast<char>('A' + i) + "MQ", -1, i);
  }
  ExpectFound(index, excluded, 10, boards, 20, "X@MQ", -1, -1);
  ExpectFound(index, excluded, 10, boards, 20, std::string(kMaxTextLine, 'x'), -1, -1);
}

// Names that differ in their length alone, their words the same: a key
// finds the name of its own length, and no other.
TEST(FindIndexTest, NamesOfTheSameWordsAreToldApartByLength) {
  Excluded excluded{};
  Boards boards{};
  const auto padded = [](char letter, int zeros) { return std::string(1, letter) + std::string(zeros, '\0'); };
  for (int i = 1; i <= 10; ++i) excluded[i] = padded('N', 2 * i - 2);
  for (int i = 1; i <= 20; ++i) boards[i] = padded(i % 2 == 0 ? 'N' : 'M', i % 2 == 0 ? 2 * i - 2 : i);
  const S_FIND2Index index({FindSlice{excluded, 1, 10}, FindSlice{boards, 1, 20}});
  for (int zeros = 0; zeros <= 40; ++zeros) {
    for (const char letter : {'n', 'M'}) {
      const TextLine key = padded(letter, zeros);
      ExpectFound(index, excluded, 10, boards, 20, key, S_FIND2(excluded, key, 1, 10, true, true),
                  S_FIND2(boards, key, 1, 20, true, true));
    }
  }
}

// Random tables and keys against S_FIND2 itself. The names are made of
// bytes next to what the case folding tells apart: "@" and "[" around
// A-Z and their bit-5 twins "`" and "{" around a-z, a 0 byte (which
// stands for the bytes past a short name), lead bytes whose
// second byte is a letter, full-width letters, half-width kana; they run
// up to 20 bytes, across both words of an entry and past them, and some
// repeat or are empty. The keys are names with the case of a byte
// changed (bit 5 flipped, whatever the byte), a byte changed, cut short
// or made longer, and names as they stand.
TEST(FindIndexTest, AgreesWithFindOnRandomTables) {
  const std::string pieces[] = {"a", "z", "A", "Z", "@", "[", "`", "{", "0", "_", std::string(1, '\0'),
                                "\x83\x41", "\x83\x61", "\x82\x81", "\x82\x60", "\xB6", "\xDF"};
  std::uint32_t seed = 11;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  const auto name = [&] {
    std::string bytes;
    const std::size_t length = next(21);
    while (bytes.size() < length) bytes += pieces[next(std::size(pieces))];
    return bytes;
  };
  for (int round = 0; round < 300; ++round) {
    Excluded excluded{};
    Boards boards{};
    for (TextLine& slot : excluded) slot = name();
    for (TextLine& slot : boards) slot = next(4) == 0 ? excluded[next(11)] : name();
    const int last_excluded = static_cast<int>(next(11));
    const int last_board = static_cast<int>(next(21));
    const S_FIND2Index index({FindSlice{excluded, 1, last_excluded}, FindSlice{boards, 1, last_board}});
    for (int k = 0; k < 40; ++k) {
      TextLine key = next(2) == 0 ? excluded[next(11)] : boards[next(21)];
      switch (next(5)) {
        case 0:
          if (!key.empty()) key[next(static_cast<std::uint32_t>(key.size()))] ^= 0x20;
          break;
        case 1:
          if (!key.empty()) key[next(static_cast<std::uint32_t>(key.size()))] = pieces[next(11)][0];
          break;
        case 2:
          key.resize(next(static_cast<std::uint32_t>(key.size() + 1)));
          break;
        case 3:
          key += pieces[next(std::size(pieces))];
          break;
        default:
          break;
      }
      ExpectFound(index, excluded, last_excluded, boards, last_board, key,
                  S_FIND2(excluded, key, 1, last_excluded, true, true),
                  S_FIND2(boards, key, 1, last_board, true, true));
      if (testing::Test::HasFatalFailure() || testing::Test::HasNonfatalFailure()) return;
    }
  }
}

// An ASCII key is read from its own bytes wherever it stands: in a line
// whose next bytes would make it another name, its 8 bytes within their
// page or reaching into the next one, for names of 1 to 17 bytes (one
// word, two, and past them), in either case.
TEST(FindIndexTest, AnAsciiKeyIsItsOwnBytesWhereverItStands) {
  constexpr std::size_t kPage = 4096;
  struct Free {
    void operator()(char* p) const { ::operator delete[](p, std::align_val_t{kPage}); }
  };
  std::unique_ptr<char[], Free> pages(static_cast<char*>(::operator new[](2 * kPage, std::align_val_t{kPage})));
  const std::string letters = "ABCDEFGHIJKLMNOPQRST";
  Excluded excluded{};
  Boards boards{};
  for (std::size_t length = 1; length <= 17; ++length) boards[length] = letters.substr(0, length);
  excluded[1] = "ABC";
  const S_FIND2Index index({FindSlice{excluded, 1, 1}, FindSlice{boards, 1, 17}});
  for (std::size_t length = 1; length <= 18; ++length) {
    for (const bool lower : {false, true}) {
      std::string key = letters.substr(0, length);
      if (lower) {
        for (char& c : key) c = static_cast<char>(c | 0x20);
      }
      const S_FIND2Index::Found found{length == 3 ? 1 : -1, length <= 17 ? static_cast<int>(length) : -1};
      for (std::size_t start = kPage - 24; start <= kPage; ++start) {
        SCOPED_TRACE(key + " at " + std::to_string(start));
        // The line goes on with the letters after the key's.
        std::memcpy(pages.get() + start, (key + letters.substr(length)).data(), letters.size());
        const std::string_view placed(pages.get() + start, length);
        ASSERT_EQ(index.FindAscii(placed), found);
        ASSERT_EQ(index.Find(placed), found);
      }
    }
  }
}

TEST(FindIndexTest, MoreNamesThanItHoldsFail) {
  std::vector<TextLine> names(S_FIND2Index::kCapacity + 1, "n");
  const S_FIND2Index full({FindSlice{names, 1, static_cast<int>(S_FIND2Index::kCapacity)}, FindSlice{}});
  EXPECT_EQ(full.Find("N"), (S_FIND2Index::Found{1, -1}));
  try {
    S_FIND2Index({FindSlice{names, 0, static_cast<int>(S_FIND2Index::kCapacity)}, FindSlice{}});
    FAIL() << "no error for " << S_FIND2Index::kCapacity + 1 << " names";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code(), err::kIllegalArgument);
  }
}

}  // namespace
}  // namespace korva
