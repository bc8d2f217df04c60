#include "text/random_source.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "text/number.h"

namespace korva {
namespace {

constexpr float kStateRange = 16777216.0f;       // 2^24

// Whole numbers from here on are not all representable in single precision.
constexpr std::int32_t kSingleExactLimit = 1 << 24;

constexpr std::int32_t kSeedModulus = 35000;

}  // namespace

// Composed once, at compile time.
constexpr std::array<RandomSource::Jump, RandomSource::kJumpSpan + 1> RandomSource::kJumps = [] {
  std::array<Jump, kJumpSpan + 1> jumps{};
  for (std::size_t n = 1; n <= kJumpSpan; ++n) {
    jumps[n].multiplier = jumps[n - 1].multiplier * kMultiplier;
    jumps[n].increment = jumps[n - 1].increment * kMultiplier + kIncrement;
  }
  return jumps;
}();

void RandomSource::Skip(std::size_t draws) {
  for (; draws > kJumpSpan; draws -= kJumpSpan) state_ = kJumps[kJumpSpan].Apply(state_);
  state_ = kJumps[draws].Apply(state_);
}

void RandomSource::Seed(double value) {
  // The bit pattern as a number, byte 0 lowest: this does not depend on the
  // host's byte order, as double and uint64 share it.
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto bytes_4_5 = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
  const auto bytes_6_7 = static_cast<std::uint32_t>(bits >> 48);
  state_ = (state_ & 0xFF) | ((bytes_4_5 ^ bytes_6_7) << 8);
}

void RandomSource::ReseedFromLength(std::int32_t length) {
  Draw();
  // The draw times 1000, rounded once as in DrawIndex; scaling it by
  // 2^-24 is exact again. Going through a float or double product
  // instead could round twice.
  const float drawn = RoundToSingle(std::int64_t{state_} * 1000) / kStateRange;
  const auto thousandths = static_cast<std::int64_t>(Floor(drawn));
  std::int64_t sum = std::int64_t{length} + thousandths;
  // A length below 2^24 is added in single precision, one at or above it
  // exactly; only sums from 2^24 on can tell the two apart.
  if (length < kSingleExactLimit) sum = static_cast<std::int64_t>(RoundToSingle(sum));
  // A length within 999 of 2^31 makes the sum pass the 32-bit range: it is
  // taken modulo 2^32 as a signed 32-bit number, so it turns negative.
  const auto wrapped = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum));
  Seed(wrapped % kSeedModulus);  // truncating: the result has the sign of the sum
}

}  // namespace korva
