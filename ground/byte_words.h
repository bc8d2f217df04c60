// Eight bytes at once in a 64-bit word: which of them are below a bound,
// which have the high bit set, and where the first flagged one stands.
// The one form of these word tricks that the byte scans use.
#ifndef KORVA_GROUND_BYTE_WORDS_H_
#define KORVA_GROUND_BYTE_WORDS_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace korva {

inline constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
inline constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Full;
inline constexpr std::uint64_t kOnes = 0x0101010101010101ull;

// `byte` in each of the eight bytes.
constexpr std::uint64_t EveryByte(unsigned char byte) { return kOnes * byte; }

// The high bit of each byte of `word` that is below `bound` (1 to 0x80),
// and no other bit: a byte below 0x80 plus 0x80 - bound keeps its high
// bit clear just when it is below the bound, never carries into the next
// byte, and the bytes from 0x80 up are left out. (The shorter test with a
// subtraction can flag the byte after a flagged one too.)
constexpr std::uint64_t BytesBelow(std::uint64_t word, unsigned char bound) {
  return ~(((word & kLowBits) + EveryByte(static_cast<unsigned char>(0x80 - bound))) | word) &
         kHighBits;
}

// The high bit of each byte of `word` from `first` to `last` (both below
// 0x80), and no other bit.
constexpr std::uint64_t BytesBetween(std::uint64_t word, unsigned char first, unsigned char last) {
  return BytesBelow(word, static_cast<unsigned char>(last + 1)) & ~BytesBelow(word, first);
}

// The high bit of each byte of `word` that is 0.
constexpr std::uint64_t ZeroBytes(std::uint64_t word) { return BytesBelow(word, 1); }

// The high bit of each byte of `word` that is `byte`.
constexpr std::uint64_t BytesEqual(std::uint64_t word, unsigned char byte) {
  return ZeroBytes(word ^ EveryByte(byte));
}

// The bytes of `word` from 0x80 up, as their high bits.
constexpr std::uint64_t HighBytes(std::uint64_t word) { return word & kHighBits; }

// The bytes of an unsigned integer type T from `at`, byte 0 lowest
// whatever the machine's byte order: one load where it is little-endian.
template <typename T>
inline T LoadLittleEndian(const char* at) {
  T value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, at, sizeof value);
  } else {
    unsigned char bytes[sizeof value];
    std::memcpy(bytes, at, sizeof bytes);
    for (std::size_t i = sizeof value; i-- > 0;) value = static_cast<T>(value << 8 | bytes[i]);
  }
  return value;
}

// Eight bytes, byte 0 lowest whatever the machine's byte order.
inline std::uint64_t LoadWord(const char* at) { return LoadLittleEndian<std::uint64_t>(at); }

// The `count` bytes from `at` (0 to 8) as a word as LoadWord gives it,
// zeros past them. Only those bytes are read: two loads of four bytes
// that overlap for 4 to 7 of them, three single bytes below that.
inline std::uint64_t LoadBytes(const char* at, std::size_t count) {
  if (count >= 8) return LoadWord(at);
  if (count >= 4) {
    const std::uint64_t first = LoadLittleEndian<std::uint32_t>(at);
    const std::uint64_t last = LoadLittleEndian<std::uint32_t>(at + count - 4);
    return first | last << 8 * (count - 4);
  }
  if (count == 0) return 0;
  const auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(at[i])} << 8 * i; };
  return byte(0) | byte(count / 2) | byte(count - 1);
}

// The index of the first byte flagged in `high_bits` (one high bit per
// byte, of a word as LoadWord gives it); 8 when none is.
constexpr std::size_t FirstFlaggedByte(std::uint64_t high_bits) {
  return static_cast<std::size_t>(std::countr_zero(high_bits)) / 8;
}

// The high bits of the eight bytes of a word as LoadWord gives it,
// gathered into the low eight bits, byte 0 as bit 0.
constexpr unsigned GatherHighBits(std::uint64_t high_bits) {
  return static_cast<unsigned>(((high_bits >> 7) * 0x0102040810204080ull) >> 56);
}

}  // namespace korva

#endif  // KORVA_GROUND_BYTE_WORDS_H_
