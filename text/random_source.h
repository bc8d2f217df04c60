// The run's random numbers: a 24-bit linear congruential generator whose
// seeding and rounding are fixed bit for bit, so that a run is determined by
// the clock's seconds at start-up and the sizes of the two files it opens.
#ifndef KORVA_TEXT_RANDOM_SOURCE_H_
#define KORVA_TEXT_RANDOM_SOURCE_H_

#include <array>
#include <cfloat>
#include <cstddef>
#include <cstdint>

namespace korva {

class RandomSource {
 public:
  static constexpr std::uint32_t kInitialState = 0x050000;  // 327680
  static constexpr std::uint32_t kStateMask = 0xFFFFFF;
  static constexpr std::uint32_t kMultiplier = 0xFD43FD;  // 16598013
  static constexpr std::uint32_t kIncrement = 0xC39EC3;   // 12820163

  // Starts from `state` (its low 24 bits); tests use this to start anywhere.
  explicit RandomSource(std::uint32_t state = kInitialState) : state_(state & kStateMask) {}

  // Advances the state and returns it divided by 2^24: a value in [0, 1).
  // Inline, since the message pass draws once for every line it reads.
  float Draw() {
    // Unsigned arithmetic wraps modulo 2^32, of which 2^24 is a divisor.
    state_ = (state_ * kMultiplier + kIncrement) & kStateMask;
    return static_cast<float>(state_) / 16777216.0f;  // exact: state_ < 2^24
  }

  // Advances the state as `draws` calls of Draw would, in a few steps
  // however many: the message pass skips a draw for every body line.
  void Skip(std::size_t draws);

  // Replaces bits 8-23 of the state by a word folded from the IEEE-754
  // double `value`; the low byte stays and no draw takes place.
  void Seed(double value);

  // Mixes the length of a file just opened into the state: one draw, then a
  // seed from the length and that draw.
  void ReseedFromLength(std::int32_t length);

  // A draw scaled to 1 ... HighestIndex(count). Inline, since the message
  // pass draws one for every placeholder.
  int DrawIndex(int count) {
    Draw();
    return IndexOf(count);
  }
  // Skip(skipped) and then DrawIndex(count), the draws in one jump while
  // they are no more than a span: inline, since the message pass draws a
  // signature right after skipping the lines read before its placeholder.
  int DrawIndexAfter(std::size_t skipped, int count) {
    std::size_t draws = skipped + 1;
    while (draws > kJumpSpan) [[unlikely]] {
      state_ = kJumps[kJumpSpan].Apply(state_);
      draws -= kJumpSpan;
    }
    state_ = kJumps[draws].Apply(state_);
    return IndexOf(count);
  }

  // The highest index a draw scaled to `count` (0 or more) gives: count,
  // or 1 when count is 0.
  static constexpr int HighestIndex(int count) { return count > 0 ? count : 1; }

  std::uint32_t state() const { return state_; }

 private:
  // n draws in one: the state goes to (state * multiplier + increment) mod
  // 2^24, the two made by composing n single steps.
  struct Jump {
    std::uint32_t multiplier = 1;
    std::uint32_t increment = 0;

    std::uint32_t Apply(std::uint32_t state) const {
      return (state * multiplier + increment) & kStateMask;
    }
  };
  static constexpr std::size_t kJumpSpan = 64;
  // kJumps[n] for 0 <= n <= kJumpSpan draws.
  static const std::array<Jump, kJumpSpan + 1> kJumps;

  // The index in 1 ... count that the draw just taken gives.
  int IndexOf(int count) const {
    // The draw is state / 2^24, so the exact product is state * count /
    // 2^24: the 64-bit integer product is exact, rounding it to single
    // precision is the one rounding, and a whole number it stays. Its floor
    // over 2^24 is then its arithmetic shift by 24, negative ones included.
    // The rounding can lift a product just below a whole number onto it,
    // but never onto count itself, so the result stays within 1 ... count.
    const auto rounded = static_cast<std::int64_t>(RoundToSingle(std::int64_t{state_} * count));
    return static_cast<int>(rounded >> 24) + 1;
  }

  // Rounds a whole number to single precision (to nearest, ties to even).
  // Where floats are evaluated as floats (SSE, not the x87), the
  // conversion is the rounding; elsewhere the volatile store makes it a
  // true float, where a compiler could keep a wider register value.
  static float RoundToSingle(std::int64_t n) {
    if constexpr (FLT_EVAL_METHOD == 0) {
      return static_cast<float>(n);
    } else {
      volatile float rounded = static_cast<float>(n);
      return rounded;
    }
  }

  std::uint32_t state_;
};

}  // namespace korva

#endif  // KORVA_TEXT_RANDOM_SOURCE_H_
