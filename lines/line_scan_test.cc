#include "lines/line_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korva {
namespace {

std::vector<std::uint64_t> PlainMasks(const std::string& bytes) {
  std::vector<std::uint64_t> masks(ScanBlocks(bytes.size()));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) <= 0x1A) masks[i / kScanBlock] |= std::uint64_t{1} << (i % kScanBlock);
  }
  return masks;
}

// Every version, on a copy followed by line bytes, so that a read past the
// end would show as a bit.
void ExpectPlainMasks(const std::string& bytes) {
  std::string padded = bytes + std::string(kScanBlock, '\r');
  std::vector<MaskLineBytesVersion> versions = MaskLineBytesVersions();
  versions.insert(versions.end(), {MaskLineBytes, MaskLineBytesByWords});
  for (MaskLineBytesVersion mask_line_bytes : versions) {
    std::vector<std::uint64_t> masks(ScanBlocks(bytes.size()), ~std::uint64_t{0});
    mask_line_bytes(padded.data(), bytes.size(), masks.data());
    ASSERT_EQ(masks, PlainMasks(bytes)) << ::testing::PrintToString(bytes);
  }
}

// Every byte value at every position of two blocks, next to ordinary and
// to low bytes (a word-at-a-time test must not carry into a neighbour):
// exactly the bytes up to 0x1A are flagged, the line bytes among them.
TEST(MaskLineBytesTest, FlagsExactlyTheBytesUpTo0x1A) {
  for (int value = 0; value < 256; ++value) {
    EXPECT_EQ(IsLineByte(static_cast<unsigned char>(value)), value == 0 || value == 10 || value == 13 || value == 26);
    if (IsLineByte(static_cast<unsigned char>(value))) {
      EXPECT_LE(value, kHighestLineByte);
    }
  }
  for (int value = 0; value < 256; ++value) {
    for (std::size_t at = 0; at < 2 * kScanBlock; ++at) {
      for (char neighbour : {'x', '\0', '\r', '\x01', '\x1A', '\x1B', '\x80', '\x9A', '\xFF'}) {
        std::string bytes(2 * kScanBlock, neighbour);
        bytes[at] = static_cast<char>(value);
        ExpectPlainMasks(bytes);
      }
    }
  }
}

// Sizes that end inside a word, inside a block and on their boundaries.
TEST(MaskLineBytesTest, AnySizeOnMixedBytes) {
  const char alphabet[] = {'a', '\t', '\r', '\n', '\0', '\x1A', '\x1B', '\x8D', '\x9A', '\x0C', '\xFF', '\x80'};
  std::uint32_t seed = 99;
  for (std::size_t size = 0; size <= 3 * kScanBlock + 9; ++size) {
    for (int round = 0; round < 20; ++round) {
      std::string bytes;
      for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes.push_back(alphabet[(seed >> 16) % sizeof alphabet]);
      }
      ExpectPlainMasks(bytes);
    }
  }
}

TEST(SkipAsciiTest, StopsAtTheFirstByteAbove7F) {
  // A byte 0x80 or 0xFF at every position of every length up to three
  // vector steps, with 0x7F beside it; and none at all.
  for (std::size_t size = 0; size <= 48; ++size) {
    EXPECT_EQ(SkipAscii(std::string(size, '\x7F').data(), size), size);
    EXPECT_EQ(SkipAsciiByWords(std::string(size, '\x7F').data(), size), size);
    for (std::size_t at = 0; at < size; ++at) {
      for (char high : {'\x80', '\xFF'}) {
        std::string bytes(size, '\x7F');
        bytes[at] = high;
        if (at + 1 < size) bytes[at + 1] = high;
        EXPECT_EQ(SkipAscii(bytes.data(), size), at) << size;
        EXPECT_EQ(SkipAsciiByWords(bytes.data(), size), at) << size;
      }
    }
  }
}

}  // namespace
}  // namespace korva
