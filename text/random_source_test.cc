#include "text/random_source.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace korva {
namespace {

constexpr std::uint64_t kRange = 1 << 24;
constexpr std::uint64_t kMultiplier = 16598013;
constexpr std::uint64_t kIncrement = 12820163;
// kMultiplier * kInverse = 1 modulo 2^24: steps the generator backwards.
constexpr std::uint64_t kInverse = 602453;

// The generator written out plainly, for comparison.
std::uint32_t NextState(std::uint64_t x) {
  return static_cast<std::uint32_t>((x * kMultiplier + kIncrement) % kRange);
}

float DrawOf(std::uint32_t state) {
  return static_cast<float>(std::ldexp(static_cast<double>(state), -24));
}

// A source whose next draw leaves `next` as its state.
RandomSource Leaving(std::uint32_t next) {
  std::uint64_t before = ((next + kRange - kIncrement) * kInverse) % kRange;
  return RandomSource(static_cast<std::uint32_t>(before));
}

// The IEEE-754 bits of a whole number, assembled from sign, exponent and
// fraction rather than read from memory.
std::uint64_t DoubleBitsOf(std::int64_t v) {
  if (v == 0) return 0;
  std::uint64_t sign = v < 0 ? 1 : 0;
  std::uint64_t magnitude = v < 0 ? static_cast<std::uint64_t>(-v) : static_cast<std::uint64_t>(v);
  int exponent = std::bit_width(magnitude) - 1;
  std::uint64_t fraction = (magnitude - (std::uint64_t{1} << exponent)) << (52 - exponent);
  return sign << 63 | static_cast<std::uint64_t>(exponent + 1023) << 52 | fraction;
}

// The state after seeding whole number v into `state`, byte by byte.
std::uint32_t SeededState(std::uint32_t state, std::int64_t v) {
  std::uint64_t bits = DoubleBitsOf(v);
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
  std::uint32_t a = bytes[4] | bytes[5] << 8;
  std::uint32_t b = bytes[6] | bytes[7] << 8;
  return (state & 0xFF) | (a ^ b) << 8;
}

TEST(RandomSourceTest, FirstDrawsFromInitialState) {
  RandomSource random;
  EXPECT_EQ(random.state(), 327680u);
  EXPECT_EQ(random.Draw(), 0.7055475f);
  EXPECT_EQ(random.state(), 11837123u);
  EXPECT_EQ(random.Draw(), 0.5334240f);
  EXPECT_EQ(random.state(), 8949370u);
  EXPECT_EQ(random.Draw(), 0.5795186f);
  EXPECT_EQ(random.state(), 9722709u);
}

// Skipping n draws leaves the state n draws leave, for counts around the
// steps it takes them in and from states with high bits to lose.
TEST(RandomSourceTest, SkipIsThatManyDraws) {
  for (std::uint32_t start : {RandomSource::kInitialState, 0u, 0xFFFFFFu, 0x123456u}) {
    for (std::size_t draws : {0, 1, 2, 63, 64, 65, 127, 128, 129, 200, 100000}) {
      RandomSource drawn(start);
      for (std::size_t i = 0; i < draws; ++i) drawn.Draw();
      RandomSource skipped(start);
      skipped.Skip(draws);
      EXPECT_EQ(skipped.state(), drawn.state()) << "from " << start << ", " << draws << " draws";
    }
  }
}

// A signature drawn after skipped lines leaves the state and gives the
// index that the skip and then the draw give, for counts around a jump's
// span.
TEST(RandomSourceTest, DrawIndexAfterIsTheSkipAndTheDraw) {
  for (std::uint32_t start : {RandomSource::kInitialState, 0u, 0xFFFFFFu, 0x123456u}) {
    for (std::size_t skipped : {0, 1, 2, 62, 63, 64, 65, 127, 128, 129, 200}) {
      for (int count : {0, 1, 3, 20}) {
        RandomSource apart(start);
        apart.Skip(skipped);
        const int index = apart.DrawIndex(count);
        RandomSource after(start);
        EXPECT_EQ(after.DrawIndexAfter(skipped, count), index) << start << " " << skipped;
        EXPECT_EQ(after.state(), apart.state()) << start << " " << skipped;
      }
    }
  }
}

TEST(RandomSourceTest, ConstructorKeepsLow24Bits) {
  EXPECT_EQ(RandomSource(0xFF123456).state(), 0x123456u);
}

TEST(RandomSourceTest, SeedReplacesBits8To23AndKeepsLowByte) {
  struct Case {
    double value;
    std::uint32_t before;
    std::uint32_t after;
  };
  const std::vector<Case> cases = {
      {0, 0xABCDEF, 0x0000EF},   // all bytes zero
      {37, 0x1234AB, 0xC042AB},  // a = 0x8000, b = 0x4042
      {37, 0xFFFFFF, 0xC042FF},
      {-3, 0x000000, 0xC00800},  // 0xC008000000000000: a = 0, b = 0xC008
      {0.5, 0x000011, 0x3FE011},
  };
  for (const Case& c : cases) {
    RandomSource random(c.before);
    random.Seed(c.value);
    EXPECT_EQ(random.state(), c.after) << "Seed(" << c.value << ")";
  }
}

TEST(RandomSourceTest, SeedMatchesHandBuiltBitsForEveryReseedValue) {
  // Every value ReseedFromLength can pass, and the clock's seconds among them.
  for (std::int64_t v = -34999; v <= 34999; ++v) {
    RandomSource random(0x5A5A5A);
    random.Seed(static_cast<double>(v));
    ASSERT_EQ(random.state(), SeededState(0x5A5A5A, v)) << "Seed(" << v << ")";
  }
}

TEST(RandomSourceTest, LongRunsMatchPlainFormulation) {
  const std::vector<std::int64_t> seeds = {0, 1, 37, 59, -34999, 34999};
  for (std::int64_t seed : seeds) {
    RandomSource random;
    random.Seed(static_cast<double>(seed));
    std::uint32_t expected = SeededState(RandomSource::kInitialState, seed);
    for (int i = 0; i < 10000; ++i) {
      expected = NextState(expected);
      ASSERT_EQ(random.Draw(), DrawOf(expected)) << "seed " << seed << ", draw " << i;
      ASSERT_EQ(random.state(), expected) << "seed " << seed << ", draw " << i;
    }
  }
}

TEST(RandomSourceTest, DrawIndexRoundsProductToSingleBeforeFloor) {
  // 13981013 / 2^24 * 6 = 4.99999988..., which single precision makes 5.0.
  RandomSource random = Leaving(13981013);
  EXPECT_EQ(random.DrawIndex(6), 6);
  EXPECT_EQ(random.state(), 13981013u);
}

TEST(RandomSourceTest, DrawIndexOfZeroAndOneIsOne) {
  for (std::uint32_t next : {0u, 1u, 8388608u, 13981013u, 16777215u}) {
    EXPECT_EQ(Leaving(next).DrawIndex(0), 1) << "state " << next;
    EXPECT_EQ(Leaving(next).DrawIndex(1), 1) << "state " << next;
  }
}

TEST(RandomSourceTest, DrawIndexFromHighestStateStaysWithinCount) {
  // The largest draw, 1 - 2^-24: rounding may carry the product to the
  // next whole number, but never to count itself.
  struct Case {
    int count;
    int index;
  };
  const std::vector<Case> cases = {
      {1, 1},
      {2, 2},
      {6, 6},
      {99, 99},
      {1 << 24, 1 << 24},
      {(1 << 24) + 1, (1 << 24) + 1},  // 2^24 - 2^-24 rounds up to 2^24
      {INT_MAX, 2147483521},           // 2^31 - 129 rounds to 2^31 - 128
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Leaving(16777215).DrawIndex(c.count), c.index) << "count " << c.count;
  }
  EXPECT_EQ(Leaving(0).DrawIndex(INT_MAX), 1);
}

TEST(RandomSourceTest, DrawIndexOfNegativeCountFloorsTowardMinusInfinity) {
  // A count below 0 (a table the loader left empty) gives the floor of a
  // negative product, not its truncation: 1 + floor(draw * count).
  struct Case {
    std::uint32_t next;
    int count;
    int index;
  };
  const std::vector<Case> cases = {
      {0, -1, 1},                // 0 * -1 = 0
      {1, -1, 0},                // -2^-24 floors to -1
      {16777215, -1, 0},         // -(1 - 2^-24) floors to -1
      {8388608, -2, 0},          // -1 exactly
      {8388609, -2, -1},         // just below -1
      {16777215, INT_MIN, INT_MIN + 129},  // -2^31 + 128 after rounding
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Leaving(c.next).DrawIndex(c.count), c.index) << c.next << " " << c.count;
  }
}

TEST(RandomSourceTest, DrawIndexMatchesDoubleProductRoundedToFloat) {
  RandomSource random;
  random.Seed(42);
  std::uint32_t state = random.state();
  for (int i = 0; i < 20000; ++i) {
    const int count = i % 1000 == 999 ? 65535 : i % 100;
    state = NextState(state);
    // Exact in double for these counts; the cast is the one rounding.
    auto product = static_cast<float>(static_cast<double>(DrawOf(state)) * count);
    const int expected = static_cast<int>(std::floor(product)) + 1;
    ASSERT_EQ(random.DrawIndex(count), expected) << "draw " << i << ", count " << count;
    ASSERT_EQ(random.state(), state);
  }
}

TEST(RandomSourceTest, ReseedFromLength) {
  constexpr std::int32_t kMax = INT32_MAX;
  struct Case {
    const char* what;
    std::uint32_t drawn;  // the state the draw leaves; it gives k
    std::int32_t length;
    std::int32_t seed;  // the value that reaches Seed
  };
  const std::vector<Case> cases = {
      {"empty file, k = 1", 16778, 0, 1},
      // 855638 / 2^24 * 1000 = 50.99999..., 51.0 in single precision.
      {"empty file, product rounded up", 855638, 0, 51},
      {"modulo 35000", 0, 3 * 35000 + 7, 7},
      {"2^24 - 1 + 2 rounded to single", 33555, 16777215, 12216},
      {"2^24 - 1 + 3 exact in single", 50332, 16777215, 12218},
      {"2^24 - 2 + 3, tie to even below", 50332, 16777214, 12216},
      {"2^24 - 2 + 5, tie to even above", 83887, 16777214, 12220},
      {"2^24 + 1 added exactly", 16778, 16777216, 12217},
      {"2^24 + 1 + 2 added exactly", 33555, 16777217, 12219},
      {"negative sum keeps its sign", 33555, -5, -3},
      {"negative modulo truncates", 0, -40000, -5000},
      {"negative length rounded to single", 0, -16777219, -12220},
      {"largest length", 0, kMax, 23647},
      {"sum wraps to -2^31", 16778, kMax, -23648},
      {"sum wraps past -2^31", 16760439, kMax - 499, -23149},
  };
  for (const Case& c : cases) {
    RandomSource random = Leaving(c.drawn);
    random.ReseedFromLength(c.length);
    RandomSource expected(c.drawn);
    expected.Seed(c.seed);
    EXPECT_EQ(random.state(), expected.state()) << c.what;
  }
}

}  // namespace
}  // namespace korva
