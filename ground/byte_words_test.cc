#include "ground/byte_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace korva {
namespace {

// Eight bytes in memory order, as LoadWord reads them.
std::uint64_t Word(const unsigned char (&bytes)[8]) { return LoadWord(reinterpret_cast<const char*>(bytes)); }

// Each byte at each place of a word, among neighbours that sit at the
// bound and just past it, so that a borrow or carry into the next byte
// would show.
TEST(ByteWordsTest, FlagsExactlyTheBytesAsked) {
  for (unsigned char bound : {1, 0x1B, 0x80}) {
    for (int byte = 0; byte < 256; ++byte) {
      for (int place = 0; place < 8; ++place) {
        unsigned char bytes[8];
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(i % 2 == 0 ? bound : bound - 1);
        bytes[place] = static_cast<unsigned char>(byte);
        const std::uint64_t word = Word(bytes);
        std::uint64_t below = 0;
        std::uint64_t equal = 0;
        std::uint64_t high = 0;
        for (int i = 0; i < 8; ++i) {
          const std::uint64_t bit = std::uint64_t{0x80} << (8 * i);
          if (bytes[i] < bound) below |= bit;
          if (bytes[i] == byte) equal |= bit;
          if (bytes[i] >= 0x80) high |= bit;
        }
        ASSERT_EQ(BytesBelow(word, bound), below) << int{bound} << " " << byte << " " << place;
        ASSERT_EQ(BytesEqual(word, static_cast<unsigned char>(byte)), equal) << byte << " " << place;
        ASSERT_EQ(HighBytes(word), high) << byte << " " << place;
        ASSERT_EQ(ZeroBytes(word), BytesEqual(word, 0));
      }
    }
  }
}

// Each byte at each place, with A and Z's neighbours around it.
TEST(ByteWordsTest, BytesBetweenFlagsTheRangeAlone) {
  for (int byte = 0; byte < 256; ++byte) {
    for (int place = 0; place < 8; ++place) {
      unsigned char bytes[8] = {'@', 'A', 'Z', '[', 0xC1, 0xDA, '@', '['};
      bytes[place] = static_cast<unsigned char>(byte);
      std::uint64_t between = 0;
      for (int i = 0; i < 8; ++i) {
        if (bytes[i] >= 'A' && bytes[i] <= 'Z') between |= std::uint64_t{0x80} << (8 * i);
      }
      ASSERT_EQ(BytesBetween(Word(bytes), 'A', 'Z'), between) << byte << " " << place;
    }
  }
}

// Every count from 0 to 8, its bytes placed at the very end of a buffer
// of their own, so that a read past them shows to the address checker.
TEST(ByteWordsTest, LoadBytesReadsTheBytesAlone) {
  const unsigned char bytes[8] = {0x01, 0x80, 0xFF, 0x7F, 0x20, 0x00, 0x41, 0xFE};
  for (std::size_t count = 0; count <= 8; ++count) {
    const std::unique_ptr<char[]> alone(new char[std::max<std::size_t>(count, 1)]);
    std::memcpy(alone.get(), bytes, count);
    std::uint64_t expected = 0;
    for (std::size_t i = 0; i < count; ++i) expected |= std::uint64_t{bytes[i]} << (8 * i);
    EXPECT_EQ(LoadBytes(alone.get(), count), expected) << count;
  }
}

TEST(ByteWordsTest, ByteOrderAndFirstByte) {
  const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 0x80};
  EXPECT_EQ(Word(bytes), 0x8007060504030201u);  // byte 0 lowest
  EXPECT_EQ(FirstFlaggedByte(HighBytes(Word(bytes))), 7u);
  EXPECT_EQ(FirstFlaggedByte(ZeroBytes(0x00FF00FF00FF00FFu)), 1u);
  EXPECT_EQ(FirstFlaggedByte(0), 8u);
  EXPECT_EQ(GatherHighBits(0x8000000000000080u), 0x81u);
  EXPECT_EQ(GatherHighBits(kHighBits), 0xFFu);
}

}  // namespace
}  // namespace korva
