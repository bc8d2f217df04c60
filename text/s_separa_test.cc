#include "text/s_separa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "tests/range_ends.h"
#include "text/fatal_error.h"

namespace korva {
namespace {

struct SplitCase {
  const char* what;
  TextLine s;
  TextLine delims;
  std::vector<TextLine> before;  // the list as passed; its size is fixed
  std::vector<TextLine> after;
  int count;
};

class SplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, FillsSlotsAndCounts) {
  const SplitCase& c = GetParam();
  SCOPED_TRACE(c.what);
  std::vector<TextLine> list = c.before;
  int count = S_SEPARA(list, c.s, c.delims);
  EXPECT_EQ(list, c.after);
  EXPECT_EQ(count, c.count);
}

// Slot 0 holds "0" throughout: it is never written.
const SplitCase kSplitCases[] = {
    {"header", "DW;BOARD;TITLE", ";", {"0", "", "", "", ""}, {"0", "DW", "BOARD", "TITLE", ""}, 3},
    {"empty fields", "A;;B;", ";", {"0", "", "", "", ""}, {"0", "A", "", "B", ""}, 4},
    {"leading delimiter", ";A", ";", {"0", "", ""}, {"0", "", "A"}, 2},
    {"only delimiters", ";;", ";", {"0", "", "", ""}, {"0", "", "", ""}, 3},
    {"empty line leaves list alone", "", ";", {"0", "x", "y"}, {"0", "x", "y"}, 0},
    {"appends to what a slot holds", "Y", ";", {"0", "X"}, {"0", "XY"}, 1},
    {"appends to every field", "b;d", ";", {"0", "a", "c"}, {"0", "ab", "cd"}, 2},
    {"any of several delimiters", "A,B;C", ";,", {"0", "", "", ""}, {"0", "A", "B", "C"}, 3},
    {"no delimiters", "A;B", "", {"0", ""}, {"0", "A;B"}, 1},
    {"more fields than slots are counted", "a;b;c;d", ";", {"0", "", ""}, {"0", "a", "b"}, 4},
    {"list with slot 0 only", "a;b", ";", {"0"}, {"0"}, 2},
    {"empty list", "a;b", ";", {}, {}, 2},
    // ソ is 0x83 0x5C: its second byte is "\" but the character is whole.
    {"second byte is no delimiter", "\x83\x5C\\A", "\\", {"0", "", ""}, {"0", "\x83\x5C", "A"}, 2},
    // With ソ as the delimiter, a lone "\" is not it.
    {"double-byte delimiter taken whole", "A\\B\x83\x5C" "C", "\x83\x5C", {"0", "", ""},
     {"0", "A\\B", "C"}, 2},
    // ；(0x81 0x47) as delimiter; "G" is 0x47.
    {"full-width delimiter", "G\x81\x47H", "\x81\x47", {"0", "", ""}, {"0", "G", "H"}, 2},
    // ｱ (0xB1) is a single-byte character.
    {"half-width katakana delimiter", "1\xB1" "2", "\xB1", {"0", "", ""}, {"0", "1", "2"}, 2},
    // A lead byte as the last byte is no character and enters no field.
    {"lone lead byte at the end dropped", "AB\x82", ";", {"0", ""}, {"0", "AB"}, 1},
    {"lone lead byte after a delimiter", "A;\x82", ";", {"0", "", ""}, {"0", "A", ""}, 2},
    {"double-byte characters copied whole", "\x8A\xBF;\x8E\x9A", ";", {"0", "", ""},
     {"0", "\x8A\xBF", "\x8E\x9A"}, 2},  // 漢;字
};

INSTANTIATE_TEST_SUITE_P(Table, SplitTest, testing::ValuesIn(kSplitCases));

TEST(SplitTest, LeadByteRangeEnds) {
  for (const auto& end : range_ends::kLeadByteEnds) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(end.byte)));
    // After a lead byte the ";" is a second byte, not a delimiter.
    const std::string lead(1, end.byte);
    std::vector<TextLine> list(4);
    int count = S_SEPARA(list, lead + ";x", ";");
    if (end.lead) {
      EXPECT_EQ(count, 1);
      EXPECT_EQ(list[1], lead + ";x");
    } else {
      EXPECT_EQ(count, 2);
      EXPECT_EQ(list[1], lead);
      EXPECT_EQ(list[2], "x");
    }
  }
}

TEST(SplitLimitTest, FieldMayReachButNotPassMaxTextLine) {
  std::vector<TextLine> list = {"", TextLine(kMaxTextLine - 1, 'x')};
  S_SEPARA(list, "y", ";");
  EXPECT_EQ(list[1].size(), kMaxTextLine);

  try {
    S_SEPARA(list, "z", ";");
    FAIL() << "no error for a field longer than " << kMaxTextLine;
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code(), err::kIllegalArgument);
    // Raised inside this module, so the report names it.
    EXPECT_TRUE(std::string_view(error.where().file_name()).ends_with("s_separa.cc"));
  }
  EXPECT_EQ(list[1].size(), kMaxTextLine);
}

TEST(SplitLimitTest, CountPassesSixteenBits) {
  std::vector<TextLine> list(11);
  EXPECT_EQ(S_SEPARA(list, TextLine(kMaxTextLine, ';'), ";"), 32768);
}

// The field S_SEPARA's list form puts into list[field], the rule the
// field form keeps.
std::string ListField(const std::string& line, int field) {
  std::array<TextLine, 8> list{};
  S_SEPARA(list, line, ";");
  return list[static_cast<std::size_t>(field)];
}

bool AllAscii(std::string_view bytes) {
  return std::ranges::all_of(bytes, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The field forms for field `field` of `line` at ";": the build's steps,
// the word steps, and the form made for a header's field 2 or 4.
std::vector<SeparaField> FieldForms(std::string_view line, int field) {
  std::vector<SeparaField> forms = {S_SEPARA(line, ';', field), S_SEPARAByWords(line, ';', field)};
  if (field == 2) forms.push_back(S_SEPARA<';', 2>(line));
  if (field == 4) forms.push_back(S_SEPARA<';', 4>(line));
  return forms;
}

// Checks the field forms against the list form for fields 1 to 5 of
// `line`.
void ExpectFieldsAsListed(std::string_view line) {
  for (int field = 1; field <= 5; ++field) {
    const std::string listed = ListField(std::string(line), field);
    for (const SeparaField found : FieldForms(line, field)) {
      ASSERT_EQ(std::string(found.bytes()), listed) << testing::PrintToString(line) << " field " << field;
      // The field stands in the line itself.
      if (!found.bytes().empty()) {
        ASSERT_GE(found.bytes().data(), line.data());
        ASSERT_LE(found.bytes().data() + found.bytes().size(), line.data() + line.size());
      }
      if (!AllAscii(found.bytes())) {
        ASSERT_FALSE(found.ascii) << testing::PrintToString(line) << " field " << field;
      }
    }
  }
}

// Lines of up to 80 bytes: an ASCII run of any length, so that the first
// high byte falls at every place of the first, second and third 32-byte
// step, then bytes from letters, ";", the first and last lead bytes of
// both ranges and bytes above 0x7F that lead nothing: a ";" at a step's
// ends, a lead byte whose second byte is the ";" opening the next step, a
// step of ASCII after one that is not, a lead byte that ends the line.
TEST(SeparaFieldTest, AgreesWithTheListFormOnRandomLines) {
  const char ascii[] = {'a', 'Z', ';', ';', ' ', '\x7F'};
  const char any[] = {'a', 'Z', ';', ';', '\x81', '\x9F', '\xE0', '\xFC', '\xA0', '\x80', '\x7F'};
  std::uint32_t seed = 7;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  for (int round = 0; round < 30000; ++round) {
    const std::size_t length = next(81);
    const std::size_t ascii_run = next(static_cast<std::uint32_t>(length + 1));
    std::string line;
    for (std::size_t i = 0; i < length; ++i) {
      line += i < ascii_run ? ascii[next(sizeof ascii)] : any[next(sizeof any)];
    }
    ExpectFieldsAsListed(line);
  }
}

TEST(SeparaFieldTest, FindsFieldsAcrossTheSteps) {
  const std::string step(32, 'x');  // a whole step of ASCII
  const struct {
    std::string line;
    int field;
    std::string bytes;
    bool ascii;
  } cases[] = {
      {"DW;tech;file update", 2, "tech", true},
      {"DJ;RY16;0;TEST;more", 4, "TEST", true},
      {"DW;abcd;", 2, "abcd", true},
      {"DJ;aaaa;bbbbbbb;FOOBAR", 4, "FOOBAR", true},  // the field runs to the line's end
      {"DJ;a;b;\x8E\x47\x82\x81;c", 4, "\x8E\x47\x82\x81", false},
      // The high byte ends the step's delimiters: the ";" after it is a
      // second byte, in the first step and in a later one.
      {"DJ;abcde;fg;\x83;xy;z", 4, "\x83;xy", false},
      {"DJ;" + step + ";fg;\x83;xy;z", 4, "\x83;xy", false},
      {"DW;" + step + "\x9F;;z", 2, step + "\x9F;", false},
      // A ";" as the last byte of the first step, and as the first of the second.
      {"DW;" + std::string(28, 'a') + ";b", 2, std::string(28, 'a'), true},
      {"DW;" + std::string(29, 'a') + ";b", 2, std::string(29, 'a'), true},
      // A lead byte as the step's last byte, its second byte the ";" opening the next.
      {"DW;" + std::string(28, 'a') + "\xE0;b;c", 2, std::string(28, 'a') + "\xE0;b", false},
      // A field past the first step, and one after a step of ASCII then bytes above 0x7F.
      {step + ";" + step + ";end", 3, "end", true},
      {"DJ;" + step + ";x;\xB1\xB2;y", 4, "\xB1\xB2", false},
      {"DW;" + step + step, 2, step + step, true},
      {"DW;FOO", 2, "FOO", true},
      {"DW;FOO;\x82", 3, "", false},  // a lone lead byte is dropped
      {"DW", 1, "DW", true},
      {"DW", 2, "", true},
      {"DW;FOO;x", 4, "", true},
      {"", 1, "", true},
      // No field before the first, however the line's first step looks.
      {"DW;FOO;x", 0, "", true},
      {";;;;", 0, "", true},
      {";;;;", -1, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    for (const SeparaField found : FieldForms(c.line, c.field)) {
      EXPECT_EQ(found.bytes(), c.bytes);
      if (!c.bytes.empty()) {
        EXPECT_EQ(found.ascii, c.ascii);
      }
    }
    ExpectFieldsAsListed(c.line);
  }
}

// A header's field 2 or 4 ending at every place around the ends of the
// half and the whole first step (bytes 14 to 18 and 30 to 34 of the
// line), at the line's end or before more of it, with a byte above 0x7F
// at its first or last byte: ASCII, a half-width kana, or a double-byte
// character, which takes a ";" after its lead byte for its second byte.
TEST(SeparaFieldTest, FieldsEndingAroundTheStepEnds) {
  const std::string firsts[] = {"x", "\xB1", "\x82\xA0", "\x81"};
  const std::string lasts[] = {"x", "\xB1", "\x82\xA0", "\xFC"};
  const std::string afters[] = {"", ";", ";tail;more", ";" + std::string(40, 'y'), "\x82", ";\x83;z;w"};
  for (const int field : {2, 4}) {
    const std::string before = field == 2 ? "DW;" : "dj;a;b;";
    for (std::size_t end = 14; end <= 34; end += end == 18 ? 12 : 1) {
      for (const std::string& first : firsts) {
        for (const std::string& last : lasts) {
          if (before.size() + first.size() + last.size() > end) continue;
          const std::string middle(end - before.size() - first.size() - last.size(), 'm');
          for (const std::string& after : afters) {
            const std::string line = before + first + middle + last + after;
            ExpectFieldsAsListed(line);
            if (AllAscii(first + last) && (after.empty() || after[0] == ';')) {
              // An ASCII field that a ";" or the line's end bounds at `end`.
              for (const SeparaField found : FieldForms(line, field)) {
                EXPECT_EQ(found.bytes(), first + middle + last) << testing::PrintToString(line);
                EXPECT_EQ(found.bytes().data(), line.data() + before.size());
                EXPECT_TRUE(found.ascii);
              }
            }
          }
        }
      }
    }
  }
}

// Lines that a first whole step of ASCII without a ";" opens: their
// fields are found in the steps after it, at every length around them.
TEST(SeparaFieldTest, FieldsAfterAFirstStepWithoutADelimiter) {
  const std::string step(32, 'd');
  for (std::size_t length = 0; length <= 70; ++length) {
    for (const std::string& rest : {std::string(";a;b;c;d"), std::string(";\x82;x;y"), std::string("\xB1;p;q"),
                                    std::string(";;"), std::string("")}) {
      std::string line = step + rest;
      line.resize(std::max(line.size(), length), 'r');
      line.resize(length);
      SCOPED_TRACE(testing::PrintToString(line));
      ExpectFieldsAsListed(line);
    }
  }
}

// A line shorter than a step, or than half of one, that ends at the end
// of a page: the step there takes no byte past the line, and every other
// start in the page's last 64 bytes gives the same fields. The bytes
// around the line are delimiters or bytes above 0x7F, never to be taken.
TEST(SeparaFieldTest, LinesAtThePageEnd) {
  constexpr std::size_t kPage = 4096;
  struct Free {
    void operator()(char* p) const { ::operator delete[](p, std::align_val_t{kPage}); }
  };
  std::unique_ptr<char[], Free> pages(static_cast<char*>(::operator new[](2 * kPage, std::align_val_t{kPage})));
  const std::string lines[] = {
      "DJ;RY16;0;TEST;\x83;x", "DJ;RY16;0", "DW;AB;c", "DW;AB", "dw;a", "DR;;", "D", "DW;" + std::string(12, 'a'),
      "DW;" + std::string(13, 'a'), "DW;" + std::string(14, 'a') + ";", "DJ;a;b;" + std::string(22, 'c'),
      "DJ;a;b;" + std::string(24, 'c') + ";", "DJ;a;b;" + std::string(25, 'c') + ";e",
      "DW;" + std::string(28, 'a'), "DJ;a;b;" + std::string(24, 'c'), std::string(32, 'd') + ";e;f",
      "DW;" + std::string(12, 'a') + "\xB1",
  };
  for (const char filler : {';', '\x82'}) {
    std::memset(pages.get(), filler, 2 * kPage);
    for (const std::string& line : lines) {
      for (std::size_t end = kPage - 64; end <= kPage; ++end) {
        char* at = pages.get() + end - line.size();
        std::memcpy(at, line.data(), line.size());
        SCOPED_TRACE(testing::PrintToString(line) + " ending at " + std::to_string(end));
        ExpectFieldsAsListed(std::string_view(at, line.size()));
        std::memset(at, filler, line.size());
      }
    }
  }
}

// The build's step against the word steps, on 32 bytes and fewer at every
// place of a buffer, for a delimiter below and one above 0x7F.
TEST(SeparaBlockTest, AgreesWithTheWordSteps) {
  std::string bytes(200, '\0');
  std::uint32_t seed = 11;
  for (char& c : bytes) {
    seed = seed * 1103515245u + 12345u;
    const char pick[] = {';', 'a', '\x80', '\xFF', '\x7F', '\0', '\xB1'};
    c = pick[(seed >> 16) % sizeof pick];
  }
  for (char delimiter : {';', '\xB1'}) {
    for (std::size_t at = 0; at + 40 <= bytes.size(); ++at) {
      for (std::size_t size = 0; size <= 40; ++size) {
        const SeparaBlock vector = MaskSeparaBlock(bytes.data() + at, size, delimiter);
        const SeparaBlock words = MaskSeparaBlockByWords(bytes.data() + at, size, delimiter);
        ASSERT_EQ(vector.delimiters, words.delimiters) << at << " " << size;
        ASSERT_EQ(vector.high, words.high) << at << " " << size;
        if (size < kSeparaBlock) {
          ASSERT_EQ(words.delimiters >> size, 0u);
          ASSERT_EQ(words.high >> size, 0u);
        }
      }
    }
  }
  const SeparaBlock block = MaskSeparaBlockByWords(";a\x80\x7F;\xFF", 6, ';');
  EXPECT_EQ(block.delimiters, 0b010001u);
  EXPECT_EQ(block.high, 0b100100u);
}

}  // namespace
}  // namespace korva
