#include "signer/destination_index.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace korva {
namespace {

using Excluded = std::array<TextLine, 11>;
using Boards = std::array<TextLine, 21>;

void ExpectDestination(const DestinationIndex& index, std::string_view field, bool excluded,
                       int board) {
  SCOPED_TRACE(std::string(field));
  const bool ascii = field.find_first_of("\x80\x81\x82\x83\x9F\xE0\xFC\xB1") == std::string_view::npos;
  const Destination found = ascii ? index.FindAscii(field) : index.Find(UpperCase(field));
  EXPECT_EQ(found.excluded, excluded);
  EXPECT_EQ(found.board, board);
  if (ascii) {
    // The ASCII way and the upper-cased key agree.
    const Destination by_key = index.Find(UpperCase(field));
    EXPECT_EQ(by_key.excluded, excluded);
    EXPECT_EQ(by_key.board, board);
  }
}

TEST(DestinationIndexTest, FindsTheFirstSlotOfANameIgnoringCase) {
  Excluded excluded{};
  excluded[1] = "News";
  excluded[2] = "";  // an empty slot matches nothing
  excluded[3] = "\x83\x65\x83\x58\x83\x67" "abc";  // katakana then ASCII letters
  excluded[4] = "past";                            // after the last slot in use
  Boards boards{};
  boards[1] = "tech";
  boards[2] = "NEWS";
  boards[3] = "Tech";  // the same name again: slot 1 is the one found
  boards[4] = "a";
  boards[5] = "\xB6\xC5";  // half-width kana
  boards[20] = "z";        // the last slot there is
  const DestinationIndex index(excluded, 3, boards, 20);
  const struct {
    std::string_view field;
    bool excluded;
    int board;
  } cases[] = {
      {"news", true, 2},
      {"NeWs", true, 2},
      {"TECH", false, 1},
      {"tech", false, 1},
      {"A", false, 4},
      {"Z", false, 20},
      {"z", false, 20},
      {"\x83\x65\x83\x58\x83\x67" "ABC", true, -1},
      {"\x83\x65\x83\x58\x83\x67" "aBc", true, -1},
      {"\xB6\xC5", false, 5},
      {"past", false, -1},
      {"new", false, -1},
      {"newss", false, -1},
      {"", false, -1},
  };
  for (const auto& c : cases) ExpectDestination(index, c.field, c.excluded, c.board);
}

// Names alike in everything the table starts its search from still find
// their own slots, and a field like them that is none of them is found
// not to be there.
TEST(DestinationIndexTest, NamesThatShareASlotAreToldApart) {
  Excluded excluded{};
  Boards boards{};
  for (int i = 1; i <= 10; ++i) excluded[i] = std::string("X") + static_cast<char>('a' + i) + "MQ";
  for (int i = 1; i <= 20; ++i) boards[i] = std::string("X") + static_cast<char>('A' + i) + "MQ";
  const DestinationIndex index(excluded, 10, boards, 20);
  for (int i = 1; i <= 10; ++i) {
    ExpectDestination(index, std::string("x") + static_cast<char>('a' + i) + "mq", true, i);
  }
  for (int i = 11; i <= 20; ++i) {
    ExpectDestination(index, std::string("X") + static_cast<char>('A' + i) + "MQ", false, i);
  }
  ExpectDestination(index, "X@MQ", false, -1);
  ExpectDestination(index, std::string(kMaxTextLine, 'x'), false, -1);
}

}  // namespace
}  // namespace korva
