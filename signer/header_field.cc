#include "signer/header_field.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "ground/sjis.h"

namespace korva {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080u;
constexpr std::uint64_t kSemicolons = 0x3B3B3B3B3B3B3B3Bu;

// The high bit of each byte of `word` that is 0, and no other bit: the low
// seven bits plus 0x7F carry into the high bit unless all are 0, and never
// into the next byte.
std::uint64_t ZeroBytes(std::uint64_t word) {
  constexpr std::uint64_t kLow = ~kHighBits;
  return ~(((word & kLow) + kLow) | word) & kHighBits;
}

// The index, in memory order, of the first byte whose high bit is set.
std::size_t FirstByte(std::uint64_t high_bits) {
  const int bit = std::endian::native == std::endian::little ? std::countr_zero(high_bits)
                                                              : std::countl_zero(high_bits);
  return static_cast<std::size_t>(bit) / 8;
}

}  // namespace

HeaderField FindHeaderField(std::string_view line, int field) {
  int at = 1;
  std::size_t start = 0;
  std::size_t pos = 0;
  // Words of ASCII bytes: no lead byte can take a ";" for its second byte.
  for (; pos + 8 <= line.size(); pos += 8) {
    std::uint64_t word;
    std::memcpy(&word, line.data() + pos, sizeof word);
    if ((word & kHighBits) != 0) break;
    for (std::uint64_t semicolons = ZeroBytes(word ^ kSemicolons); semicolons != 0;
         semicolons &= semicolons - 1) {
      const std::size_t semicolon = pos + FirstByte(semicolons);
      if (at == field) return HeaderField{line.substr(start, semicolon - start)};
      ++at;
      start = semicolon + 1;
    }
  }
  bool ascii = true;  // the field's bytes from `start` on; those before were ASCII
  while (pos < line.size()) {
    const auto c = static_cast<unsigned char>(line[pos]);
    if (c > 0x7F) ascii = false;
    if (IsLeadByte(c)) {
      if (pos + 1 == line.size()) break;
      pos += 2;
      continue;
    }
    if (c == ';') {
      if (at == field) return HeaderField{line.substr(start, pos - start), ascii};
      ++at;
      start = pos + 1;
      ascii = true;
    }
    ++pos;
  }
  return at == field ? HeaderField{line.substr(start, pos - start), ascii} : HeaderField{};
}

}  // namespace korva
