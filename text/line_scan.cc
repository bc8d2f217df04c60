#include "text/line_scan.h"

#include <cstring>

namespace korva {
namespace {

constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Full;

// The high bit of each byte of `word` that is zero, and no other bit. (The
// shorter test with a subtraction can flag a byte after a zero byte too.)
constexpr std::uint64_t ZeroBytes(std::uint64_t word) {
  return ~(((word & kLowBits) + kLowBits) | word | kLowBits);
}

constexpr std::uint64_t Repeated(unsigned char byte) { return 0x0101010101010101ull * byte; }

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

unsigned WordMask(std::uint64_t word) {
  return GatherHighBits(ZeroBytes(word ^ Repeated('\r')) | ZeroBytes(word ^ Repeated('\n')) |
                        ZeroBytes(word) | ZeroBytes(word ^ Repeated(0x1A)));
}

}  // namespace

void MaskLineBytesByWords(const char* bytes, std::size_t size, std::uint64_t* masks) {
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    if (at % kScanBlock == 0) masks[at / kScanBlock] = 0;
    masks[at / kScanBlock] |= std::uint64_t{WordMask(LoadWord(bytes + at))} << (at % kScanBlock);
  }
  for (; at < size; ++at) {
    if (at % kScanBlock == 0) masks[at / kScanBlock] = 0;
    if (IsLineByte(static_cast<unsigned char>(bytes[at]))) {
      masks[at / kScanBlock] |= std::uint64_t{1} << (at % kScanBlock);
    }
  }
}

}  // namespace korva
