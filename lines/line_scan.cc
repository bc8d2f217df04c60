/*
 * Flags low bytes and skips ASCII eight bytes at a time, then takes the last zero to seven singly,
 * so no load reaches past `size`.
 */
#include "lines/line_scan.h"

#include "ground/byte_words.h"

namespace korva {
namespace {

// The high bit of each byte of `word` that is at most kHighestLineByte.
constexpr std::uint64_t LowBytes(std::uint64_t word) { return BytesBelow(word, kHighestLineByte + 1); }

}  // namespace

void MaskLineBytesByWords(const char* bytes, std::size_t size, std::uint64_t* masks) {
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    // Clears whatever the caller's mask held, once per block; at size 65 the tail loop does this
    // for block 1.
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
  for (; size - at >= 8; at += 8) {
    // The loop below finds which byte of this word is high.
    if (HighBytes(LoadWord(bytes + at)) != 0) break;
  }
  while (at < size && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
  return at;
}

}  // namespace korva
