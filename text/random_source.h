// The run's random numbers: a 24-bit linear congruential generator whose
// seeding and rounding are fixed bit for bit, so that a run is determined by
// the clock's seconds at start-up and the sizes of the two files it opens.
#ifndef KORVA_TEXT_RANDOM_SOURCE_H_
#define KORVA_TEXT_RANDOM_SOURCE_H_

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

  // A draw scaled to 1 ... count (1 when count is 0).
  int DrawIndex(int count);

  std::uint32_t state() const { return state_; }

 private:
  std::uint32_t state_;
};

}  // namespace korva

#endif  // KORVA_TEXT_RANDOM_SOURCE_H_
