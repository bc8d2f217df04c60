/*
 * Checks the code page 932 full-width helpers at the ends of their ranges, the first test from a
 * table of its own and the second from the shared range_ends table.
 */
#include "ground/full_width.h"

#include <gtest/gtest.h>

#include "tests/range_ends.h"

namespace korva {
namespace {

TEST(FullWidthAsciiTest, RangeEndsAndSigns) {
  const struct {
    unsigned char lead;
    unsigned char trail;
    // 0 means no ASCII form; the digit and blank predicates are judged from this column too, so
    // 0x82 0x4F, listed as '0', must also be a digit and not a blank.
    char ascii;
  } cases[] = {
      {0x82, 0x4E, 0},   {0x82, 0x4F, '0'}, {0x82, 0x58, '9'}, {0x82, 0x59, 0},
      {0x82, 0x5F, 0},   {0x82, 0x60, 'A'}, {0x82, 0x79, 'Z'}, {0x82, 0x7A, 0},
      {0x82, 0x80, 0},   {0x82, 0x81, 'a'}, {0x82, 0x9A, 'z'}, {0x82, 0x9B, 0},
      {0x81, 0x40, ' '}, {0x81, 0x43, ','}, {0x81, 0x44, '.'}, {0x81, 0x51, '_'},
      {0x81, 0x7B, '+'}, {0x81, 0x7C, '-'}, {0x81, 0x95, '&'}, {0x81, 0x41, 0},
      {0x81, 0x4F, 0},   {0x83, 0x4F, 0},   {0x83, 0x60, 0},   {0x80, 0x40, 0},
  };
  for (const auto& c : cases) {
    // The int casts make the bytes print as hex numbers, not as characters.
    SCOPED_TRACE(testing::Message() << std::hex << int{c.lead} << " " << int{c.trail});
    EXPECT_EQ(FullWidthAscii(c.lead, c.trail), c.ascii);
    EXPECT_EQ(IsFullWidthDigit(c.lead, c.trail), c.ascii >= '0' && c.ascii <= '9');
    EXPECT_EQ(IsFullWidthBlank(c.lead, c.trail), c.ascii == ' ');
  }
}

TEST(FullWidthUpperTrailTest, RangeEnds) {
  for (const auto& end : range_ends::kFullWidthEnds) {
    SCOPED_TRACE(testing::PrintToString(end.c));
    // Only second bytes are compared, since the function returns no lead; the casts keep bytes
    // above 0x7F from turning negative where char is signed.
    EXPECT_EQ(FullWidthUpperTrail(static_cast<unsigned char>(end.c[0]), static_cast<unsigned char>(end.c[1])),
              static_cast<unsigned char>(end.upper[1]));
  }
}

}  // namespace
}  // namespace korva
