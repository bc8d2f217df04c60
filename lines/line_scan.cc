#include "lines/line_scan.h"

#include <cstring>

namespace korva {
namespace {

constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t kOnes = 0x0101010101010101ull;

// The high bit of each byte of `word` that is at most kHighestLineByte, and
// no other bit: a byte below 0x80 plus 0x80 - 0x1B keeps its high bit clear
// just when it is below 0x1B, and the bytes from 0x80 up are left out.
// (The shorter test with a subtraction can flag the byte after one too.)
constexpr std::uint64_t LowBytes(std::uint64_t word) {
  return ~(((word & kLowBits) + kOnes * (0x80 - kHighestLineByte - 1)) | word) & kHighBits;
}

// The high bits of the eight bytes gathered into the low eight bits, byte 0
// as bit 0.
constexpr unsigned GatherHighBits(std::uint64_t high_bits) {
  return static_cast<unsigned>(((high_bits >> 7) * 0x0102040810204080ull) >> 56);
}

// Eight bytes, byte 0 lowest whatever the machine's byte order.
std::uint64_t LoadWord(const char* at) {
  unsigned char bytes[8];
  std::memcpy(bytes, at, sizeof bytes);
  std::uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = word << 8 | bytes[i];
  return word;
}

}  // namespace

void MaskLineBytesByWords(const char* bytes, std::size_t size, std::uint64_t* masks) {
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    if (at % kScanBlock == 0) masks[at / kScanBlock] = 0;
    masks[at / kScanBlock] |= std::uint64_t{GatherHighBits(LowBytes(LoadWord(bytes + at)))} << (at % kScanBlock);
  }
  for (; at < size; ++at) {
    if (at % kScanBlock == 0) masks[at / kScanBlock] = 0;
    if (static_cast<unsigned char>(bytes[at]) <= kHighestLineByte) {
      masks[at / kScanBlock] |= std::uint64_t{1} << (at % kScanBlock);
    }
  }
}

std::size_t SkipAsciiByWords(const char* bytes, std::size_t size) {
  std::size_t at = 0;
  for (std::uint64_t word; size - at >= 8; at += 8) {
    std::memcpy(&word, bytes + at, sizeof word);
    if (word & kHighBits) break;
  }
  while (at < size && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
  return at;
}

}  // namespace korva
