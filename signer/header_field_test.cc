#include "signer/header_field.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "text/s_separa.h"

namespace korva {
namespace {

// The field as S_SEPARA gives it, the rule the header is read by.
std::string SeparaField(const std::string& line, int field) {
  std::array<TextLine, 6> list{};
  S_SEPARA(list, line, ";");
  return list[static_cast<std::size_t>(field)];
}

bool AllAscii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) > 0x7F) return false;
  }
  return true;
}

// Lines of up to 24 bytes from letters, ";", the first and last lead
// bytes of both ranges and a byte above 0x7F that leads nothing, so that
// every byte lands at every place of an eight-byte step: a ";" at its ends,
// a lead byte whose second byte is the ";" opening the next step, a
// non-ASCII step after ASCII ones, a lead byte that ends the line.
TEST(HeaderFieldTest, AgreesWithTheFieldSplitOfTheLine) {
  const char alphabet[] = {'a', 'Z', ';', ';', '\x81', '\x9F', '\xE0', '\xFC', '\xA0', '\x7F'};
  std::uint32_t seed = 7;
  for (int round = 0; round < 20000; ++round) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t length = (seed >> 16) % 25;
    std::string line;
    for (std::size_t i = 0; i < length; ++i) {
      seed = seed * 1103515245u + 12345u;
      line += alphabet[(seed >> 16) % sizeof alphabet];
    }
    for (int field : {2, 4}) {
      const HeaderField found = FindHeaderField(line, field);
      ASSERT_EQ(std::string(found.bytes), SeparaField(line, field))
          << testing::PrintToString(line) << " field " << field;
      if (AllAscii(found.bytes)) continue;
      EXPECT_FALSE(found.ascii) << testing::PrintToString(line) << " field " << field;
    }
  }
}

TEST(HeaderFieldTest, FindsFieldsAcrossTheEightByteSteps) {
  const struct {
    std::string_view line;
    int field;
    std::string_view bytes;
    bool ascii;
  } cases[] = {
      {"DW;tech;file update", 2, "tech", true},
      {"DJ;RY16;0;TEST;more", 4, "TEST", true},
      {"DW;abcd;", 2, "abcd", true},            // the ";" ends the first step
      {"DW;abcde;x", 2, "abcde", true},         // the ";" opens the second step
      {"DJ;aaaa;bbbbbbb;FOOBAR", 4, "FOOBAR", true},  // the field runs to the line's end
      {"DJ;a;b;\x8E\x47\x82\x81;c", 4, "\x8E\x47\x82\x81", false},
      {"DJ;abcde;fg;\x83;xy;z", 4, "\x83;xy", false},  // a ";" inside a character, in the second step
      {"DW;FOO", 2, "FOO", true},
      {"DW", 2, "", true},
      {"DW;FOO;x", 4, "", true},
  };
  for (const auto& c : cases) {
    const HeaderField found = FindHeaderField(c.line, c.field);
    EXPECT_EQ(found.bytes, c.bytes) << c.line;
    if (!c.bytes.empty()) {
      EXPECT_EQ(found.ascii, c.ascii) << c.line;
    }
  }
}

}  // namespace
}  // namespace korva
