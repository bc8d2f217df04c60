#include "config/keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ground/full_width.h"
#include "ground/sjis.h"
#include "tests/test_support.h"
#include "text/text_line.h"

namespace korva {
namespace {

struct NumberCase {
  std::string line;
  SectionKind kind;
  int number;  // 0: no header
};

// Both ends of each prefix's range, the numbers just past them, and the
// spellings that are no headers.
TEST(HeaderNumberTest, TakesTwoDigitsWithinThePrefixRange) {
  const NumberCase cases[] = {
      {"SIGN_01", SectionKind::kSign, 1},    {"sign_99", SectionKind::kSign, 99},
      {"SIGN_00", SectionKind::kSign, 0},    {"SIGN_1", SectionKind::kSign, 0},
      {"SIGN_001", SectionKind::kSign, 0},   {"BOARD_01", SectionKind::kBoard, 1},
      {"Board_20", SectionKind::kBoard, 20}, {"BOARD_21", SectionKind::kBoard, 0},
      {"LINE_01", SectionKind::kLine, 1},    {"LINE_10", SectionKind::kLine, 10},
      {"LINE_11", SectionKind::kLine, 0},    {"LINE_1A", SectionKind::kLine, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(HeaderNumber(c.line, kHeaderPrefixes[static_cast<int>(c.kind)]), c.number);
  }
}

TEST(IsKeyTest, FollowsEachKeysCaseRule) {
  EXPECT_TRUE(IsKey("END", kBlockEnd));
  EXPECT_FALSE(IsKey("End", kBlockEnd));
  EXPECT_TRUE(IsKey("End", kEntryEnd));
  EXPECT_TRUE(IsKey("def_sign", kDefSign));
  EXPECT_FALSE(IsKey("sign_end", kSignEnd));
  EXPECT_TRUE(IsKey("board_end", kBoardEnd));
  EXPECT_FALSE(IsKey("line_end", kLineEnd));
}

// Two ASCII digits at both ends of their range, the bytes beside the
// digits, and the forms the general number reading takes.
TEST(EntryNumberTest, ReadsTheFirstTwoBytes) {
  const std::pair<std::string, double> cases[] = {
      {"00X", 0},   {"99", 99},  {"01NEWS", 1}, {"20", 20}, {"/0", 0},
      {"0/", 0},    {":0", 0},   {"9:", 9},     {"9", 9},   {"", 0},
      {"1 ", 1},    {" 5", 5},   {"-1X", -1},   {"&H", 0},  {"\x82\x54X", 5},  // full-width 5
  };
  for (const auto& [header, number] : cases) {
    SCOPED_TRACE(header);
    EXPECT_EQ(EntryNumber(header), number);
  }
}

struct LikenessCase {
  std::string line;  // UTF-8
  std::string key;
  Likeness likeness;
};

TEST(ResemblanceTest, TellsHowALineResemblesAKey) {
  const LikenessCase cases[] = {
      {"END", "END", Likeness::kNone},       {"end", "END", Likeness::kCase},
      {"END ", "END", Likeness::kBlanks},    {"\tEND", "END", Likeness::kBlanks},
      {"ＥＮＤ", "END", Likeness::kFullWidth}, {"EDN", "END", Likeness::kSpelling},
      {"ENDD", "END", Likeness::kSpelling},  {"AND", "END", Likeness::kNone},
      {"DEF_SIGNN", "DEF_SIGN", Likeness::kSpelling}, {"hello", "END", Likeness::kNone},
  };
  for (const LikenessCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Resemblance(testing::Sjis(c.line), c.key), c.likeness);
  }
}

struct HeaderCase {
  std::string line;  // UTF-8
  const HeaderPrefix* prefix;
  Likeness likeness;
};

TEST(HeaderResemblanceTest, TellsWhyALineIsNoHeader) {
  const HeaderPrefix* sign = &kHeaderPrefixes[0];
  const HeaderPrefix* board = &kHeaderPrefixes[1];
  const HeaderPrefix* line = &kHeaderPrefixes[2];
  const HeaderCase cases[] = {
      {"SIGN_01", nullptr, Likeness::kNone},   {"SIGN_2", sign, Likeness::kDigits},
      {"SIGN_00", sign, Likeness::kRange},     {"BOARD_21", board, Likeness::kRange},
      {"LINE_11", line, Likeness::kRange},     {"LINE_10", nullptr, Likeness::kNone},
      {"SING_01", sign, Likeness::kSpelling},  {" BOARD_01", board, Likeness::kBlanks},
      {"ＳＩＧＮ＿０１", sign, Likeness::kFullWidth}, {"NOTE_01", nullptr, Likeness::kNone},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.line);
    HeaderLikeness found = HeaderResemblance(testing::Sjis(c.line));
    EXPECT_EQ(found.prefix, c.prefix);
    EXPECT_EQ(found.likeness, c.likeness);
  }
}

// Lines at the edges of the loader's quick tests: one edit from a key at
// its first or last byte, a trimmed size one off the key's or twice it in
// full-width forms, lower case, blanks that are second bytes.
TEST(ResemblanceTest, LinesAtTheEdgesOfTheQuickTests) {
  const LikenessCase cases[] = {
      {"XND", "END", Likeness::kNone},            // a short key keeps its first letter
      {"ENX", "END", Likeness::kSpelling},        // its last byte wrong
      {"EN", "END", Likeness::kNone},             // too short to judge
      {"ENDX", "END", Likeness::kSpelling},       // one byte longer
      {"ENDXX", "END", Likeness::kNone},          // two
      {"XEF_SIGN", "DEF_SIGN", Likeness::kSpelling},   // a long key's first byte
      {"EF_SIGN", "DEF_SIGN", Likeness::kSpelling},    // one byte shorter
      {"DEF_SIG", "DEF_SIGN", Likeness::kSpelling},
      {"DEF_SIGNX", "DEF_SIGN", Likeness::kSpelling},
      {"XDEF_SIGN", "DEF_SIGN", Likeness::kSpelling},
      {"EDF_SIGN", "DEF_SIGN", Likeness::kSpelling},   // the first two swapped
      {"DEF_SIGXN", "DEF_SIGN", Likeness::kSpelling},  // a letter before the last
      {"DEF_SIGNXX", "DEF_SIGN", Likeness::kNone},
      {"xboard_end", "BOARD_END", Likeness::kSpelling},  // lower case and a letter more
      {"board_end", "BOARD_END", Likeness::kCase},
      {"Sign_End", "SIGN_END", Likeness::kCase},
      {"ｂｏａｒｄ＿ｅｎｄ", "BOARD_END", Likeness::kFullWidth},  // twice the key's size
      {"　ＢＯＡＲＤ＿ＥＮＤ　", "BOARD_END", Likeness::kFullWidth},
      {"ＢＯＡＲＤ_END", "BOARD_END", Likeness::kFullWidth},
      {"ＢＯＡＲＤ＿ＥＮＤＸ", "BOARD_END", Likeness::kNone},
      {"ＢＯＡＲＤ＿ＥＮ", "BOARD_END", Likeness::kNone},
      {"ＥＮＤ", "SIGN_END", Likeness::kNone},
      {"　END　", "END", Likeness::kBlanks},
      {"END　", "END", Likeness::kBlanks},       // ends in 0x40, the blank's second byte
      {" \tLINE_END \t", "LINE_END", Likeness::kBlanks},
      {" line_end ", "LINE_END", Likeness::kBlanks},
      {"", "END", Likeness::kNone},
      {"　\t ", "END", Likeness::kNone},
  };
  for (const LikenessCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Resemblance(testing::Sjis(c.line), c.key), c.likeness);
  }
  // Bytes that are no CP932 text: 0x40 ends a character that is no blank,
  // a blank is a second byte.
  EXPECT_EQ(Resemblance("END\x88\x40", "END"), Likeness::kNone);
  EXPECT_EQ(Resemblance("ENDD\x88\x40", "END"), Likeness::kNone);
  EXPECT_EQ(Resemblance("EN\x81 ", "END"), Likeness::kNone);
  EXPECT_EQ(Resemblance("\x81 END", "END"), Likeness::kNone);
}

TEST(HeaderResemblanceTest, LinesAtTheEdgesOfTheQuickTests) {
  const HeaderPrefix* sign = &kHeaderPrefixes[0];
  const HeaderPrefix* board = &kHeaderPrefixes[1];
  const HeaderCase cases[] = {
      {"SIGN_0001", sign, Likeness::kDigits},
      {"SIGN_123456789012345678901234567890", sign, Likeness::kDigits},
      {"BOARD__01", board, Likeness::kSpelling},  // the longest head one edit from a prefix
      {"BOARD___01", nullptr, Likeness::kNone},
      {"XBOARD_01", board, Likeness::kSpelling},  // its first byte
      {"OARD_01", board, Likeness::kSpelling},
      {"SIGN01", sign, Likeness::kSpelling},      // the underscore missing
      {"SIG01", nullptr, Likeness::kNone},        // a head of three
      {"sign_01 ", sign, Likeness::kBlanks},
      {"ｓｉｇｎ＿０１", sign, Likeness::kFullWidth},
      {"SIGN_０１", sign, Likeness::kFullWidth},
      {"　SIGN_01", sign, Likeness::kBlanks},     // blanks are told before full-width forms
      {"sign_01", nullptr, Likeness::kNone},      // lower case is a header
      {"12345", nullptr, Likeness::kNone},
      {"SIGN_", nullptr, Likeness::kNone},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.line);
    HeaderLikeness found = HeaderResemblance(testing::Sjis(c.line));
    EXPECT_EQ(found.prefix, c.prefix);
    EXPECT_EQ(found.likeness, c.likeness);
  }
  // A second byte is compared as a byte: "SIGN" and 0x83 0x5F is one byte
  // inserted before the underscore.
  EXPECT_EQ(HeaderResemblance("SIGN\x83_01").likeness, Likeness::kSpelling);
}

TEST(TrimBlanksTest, TrimsWholeBlankCharactersAtEitherEnd) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {" \t", ""},
      {"\x81\x40", ""},
      {"  a  ", "a"},
      {"\x81\x40" "a\x81\x40", "a"},
      {"\ta b\t", "a b"},
      {"X\x81 ", "X\x81 "},                  // the blank is a second byte
      {"a\x88\x40", "a\x88\x40"},            // so is the 0x40
      {"a\x81\x81\x40", "a\x81\x81\x40"},    // 0x81 0x81, then a 0x40 of its own
      {"a\x82\x81\x40", "a\x82\x81\x40"},
      {"a \x81\x40", "a"},
      {"a\x88", "a\x88"},                    // a lone lead byte at the end
  };
  for (const auto& [line, trimmed] : cases) {
    SCOPED_TRACE(line);
    EXPECT_EQ(TrimBlanks(line), trimmed);
  }
}

// The judging as it is defined, written plainly: the quick tests and the
// in-place reading must give what these give, line for line.
namespace plain {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool EqualCase(std::string_view a, std::string_view b) { return UpperCase(a) == UpperCase(b); }

bool IsBlankAt(std::string_view line, std::size_t pos) {
  if (line[pos] == ' ' || line[pos] == '\t') return true;
  return CharWidthAt(line, pos) == 2 && IsFullWidthBlank(static_cast<unsigned char>(line[pos]),
                                                         static_cast<unsigned char>(line[pos + 1]));
}

std::string_view TrimBlanks(std::string_view line) {
  std::size_t start = 0;
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < line.size(); pos += CharWidthAt(line, pos)) {
    if (IsBlankAt(line, pos)) {
      if (end == 0 && start == pos) start = pos + CharWidthAt(line, pos);
    } else {
      end = pos + CharWidthAt(line, pos);
    }
  }
  return end <= start ? std::string_view() : line.substr(start, end - start);
}

bool HasDoubleBytes(std::string_view line) {
  return std::any_of(line.begin(), line.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::string HalfWidth(std::string_view line) {
  std::string half;
  for (std::size_t pos = 0; pos < line.size(); pos += CharWidthAt(line, pos)) {
    if (CharWidthAt(line, pos) == 1) {
      half.push_back(line[pos]);
      continue;
    }
    const char ascii = FullWidthAscii(static_cast<unsigned char>(line[pos]),
                                      static_cast<unsigned char>(line[pos + 1]));
    if (IsAsciiLetter(ascii) || IsDigit(ascii) || ascii == ' ' || ascii == '_') {
      half.push_back(ascii);
    } else {
      half.append(line.substr(pos, 2));
    }
  }
  return half;
}

bool OneEditApart(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  if (a.size() == b.size()) {
    if (a.substr(i + 1) == b.substr(i + 1)) return true;
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
           a.substr(i + 2) == b.substr(i + 2);
  }
  return a.substr(i) == b.substr(i + 1);
}

Likeness Resemblance(std::string_view line, std::string_view key) {
  if (line == key) return Likeness::kNone;
  std::string_view trimmed = TrimBlanks(line);
  if (trimmed.size() != line.size() && EqualCase(trimmed, key)) return Likeness::kBlanks;
  if (EqualCase(line, key)) return Likeness::kCase;
  if (HasDoubleBytes(line)) {
    if (std::string half = HalfWidth(line); half != line && EqualCase(TrimBlanks(half), key)) {
      return Likeness::kFullWidth;
    }
  }
  TextLine upper = UpperCase(trimmed);
  bool long_enough = key.size() >= 6 || (upper.size() >= 3 && upper[0] == key[0]);
  if (long_enough && OneEditApart(upper, key)) return Likeness::kSpelling;
  return Likeness::kNone;
}

HeaderLikeness HeaderResemblance(std::string_view written) {
  std::string half;
  std::string_view line = written;
  if (HasDoubleBytes(written)) {
    half = HalfWidth(written);
    line = half;
  }
  const bool full_width = line != written;
  std::string_view trimmed = TrimBlanks(line);
  TextLine upper = UpperCase(trimmed);
  std::size_t digits = upper.size();
  while (digits > 0 && IsDigit(upper[digits - 1])) --digits;
  if (digits == upper.size() || digits < 4) return {};
  std::string_view head = std::string_view(upper).substr(0, digits);
  std::string_view number = std::string_view(upper).substr(digits);
  for (const HeaderPrefix& header : kHeaderPrefixes) {
    if (head != header.prefix && !OneEditApart(head, header.prefix)) continue;
    if (head != header.prefix) return {&header, Likeness::kSpelling};
    if (number.size() != 2) return {&header, Likeness::kDigits};
    int n = (number[0] - '0') * 10 + (number[1] - '0');
    if (n < 1 || n > header.highest) return {&header, Likeness::kRange};
    if (trimmed.size() != line.size()) return {&header, Likeness::kBlanks};
    if (full_width) return {&header, Likeness::kFullWidth};
    return {};
  }
  return {};
}

bool IsKey(std::string_view line, const Key& key) {
  return key.case_rule == KeyCase::kExact ? line == key.name : EqualCase(line, key.name);
}

int HeaderNumber(std::string_view line, const HeaderPrefix& header) {
  const std::string_view prefix = header.prefix;
  if (line.size() != prefix.size() + 2) return 0;
  if (!EqualCase(line.substr(0, prefix.size()), prefix)) return 0;
  char tens = line[prefix.size()];
  char ones = line[prefix.size() + 1];
  if (!IsDigit(tens) || !IsDigit(ones)) return 0;
  int n = (tens - '0') * 10 + (ones - '0');
  return n >= 1 && n <= header.highest ? n : 0;
}

bool LooksLikeAnyKey(std::string_view line) {
  std::string_view trimmed = TrimBlanks(line);
  for (const Key* key : kKeys) {
    if (EqualCase(trimmed, key->name)) return true;
  }
  TextLine upper = UpperCase(trimmed);
  for (const HeaderPrefix& header : kHeaderPrefixes) {
    if (upper.size() == header.prefix.size() + 2 && upper.starts_with(header.prefix) &&
        IsDigit(upper[upper.size() - 2]) && IsDigit(upper.back())) {
      return true;
    }
  }
  return HeaderResemblance(line).prefix != nullptr;
}

}  // namespace plain

// Characters the quick tests tell apart: letters of the keys in both
// cases, the ends of a-z and A-Z and the bytes beside them (0x7F beside the
// underscore once case is folded), digits, underscores and blanks in both
// widths, TAB, a kanji, a half-width katakana, 0x40 on its own and as a
// second byte, lead bytes before a blank and a digit, a lone lead byte.
const std::vector<std::string>& Pieces() {
  static const std::vector<std::string> pieces = {
      "E", "N", "D", "S", "I", "G", "B", "O", "A", "R", "L", "F", "_", "e", "n", "d", "s", "x",
      "a", "z", "Z", "`", "{", "[", "\x7F",
      "0", "1", "2", "9", " ", "\t", "@", "\x81\x40", "\x82\x60", "\x82\x64", "\x82\x81",
      "\x82\x85", "\x82\x4F", "\x82\x50", "\x82\x58", "\x81\x51", "\x88\x9F", "\xB1", "\x88\x40",
      "\x81 ", "\x88" "5", "\x83_", "\x88", "\x80",
  };
  return pieces;
}

// Every key and header, each with one piece put in, put in place of one
// of its characters, or taken out, at each place, and each with two of its
// characters swapped, and these again with a blank before and after them
// (the three kinds of blank in turn).
std::vector<std::string> LinesNearKeys() {
  std::vector<std::string> names;
  for (const Key* key : kKeys) names.emplace_back(key->name);
  for (const HeaderPrefix& header : kHeaderPrefixes) {
    for (const char* number : {"01", "1", "001", "00", "99", "10", "20", "21", "11"}) {
      names.push_back(std::string(header.prefix) + number);
    }
  }
  std::vector<std::string> lines;
  for (const std::string& name : names) {
    lines.push_back(name);
    for (std::size_t at = 0; at <= name.size(); ++at) {
      for (const std::string& piece : Pieces()) {
        lines.push_back(name.substr(0, at) + piece + name.substr(at));
        if (at < name.size()) lines.push_back(name.substr(0, at) + piece + name.substr(at + 1));
      }
      if (at < name.size()) lines.push_back(name.substr(0, at) + name.substr(at + 1));
      if (at + 1 < name.size()) {
        std::string swapped = name;
        std::swap(swapped[at], swapped[at + 1]);
        lines.push_back(swapped);
      }
    }
  }
  const std::size_t edited = lines.size();
  const std::string blanks[] = {" ", "\t", "\x81\x40"};
  for (std::size_t i = 0; i < edited; ++i) {
    lines.push_back(blanks[i % 3] + lines[i]);
    lines.push_back(lines[i] + blanks[(i + 1) % 3]);
  }
  return lines;
}

// Each character of `line` in its full-width form where it has one.
std::string FullWidth(std::string_view line) {
  std::string wide;
  for (char c : line) {
    if (c >= 'A' && c <= 'Z') {
      wide += {'\x82', static_cast<char>(kFullWidthUpperA + (c - 'A'))};
    } else if (c >= 'a' && c <= 'z') {
      wide += {'\x82', static_cast<char>(kFullWidthLowerA + (c - 'a'))};
    } else if (c >= '0' && c <= '9') {
      wide += {'\x82', static_cast<char>(kFullWidthDigit0 + (c - '0'))};
    } else if (c == '_') {
      wide += "\x81\x51";
    } else if (c == ' ') {
      wide += "\x81\x40";
    } else {
      wide += c;
    }
  }
  return wide;
}

void ExpectJudgedAsPlainly(std::string_view line) {
  SCOPED_TRACE(::testing::PrintToString(std::string(line)));
  EXPECT_EQ(TrimBlanks(line), plain::TrimBlanks(line));
  EXPECT_EQ(HalfWidth(line), plain::HalfWidth(line));
  for (const Key* key : kKeys) {
    EXPECT_EQ(IsKey(line, *key), plain::IsKey(line, *key)) << key->name;
    const Likeness likeness = plain::Resemblance(line, key->name);
    EXPECT_EQ(Resemblance(line, key->name), likeness) << key->name;
    const StoredLineLikeness stored = StoredLineResemblance(line, key->name);
    EXPECT_EQ(stored.closing, likeness) << key->name;
    EXPECT_EQ(stored.any_key, likeness == Likeness::kNone && plain::LooksLikeAnyKey(line))
        << key->name;
  }
  for (const HeaderPrefix& prefix : kHeaderPrefixes) {
    EXPECT_EQ(HeaderNumber(line, prefix), plain::HeaderNumber(line, prefix)) << prefix.prefix;
  }
  const HeaderLikeness header = HeaderResemblance(line);
  const HeaderLikeness plain_header = plain::HeaderResemblance(line);
  EXPECT_EQ(header.prefix, plain_header.prefix);
  EXPECT_EQ(header.likeness, plain_header.likeness);
  EXPECT_EQ(LooksLikeAnyKey(line), plain::LooksLikeAnyKey(line));
}

TEST(JudgingTest, QuickTestsAgreeWithThePlainDefinitionsNearEveryKey) {
  for (const std::string& line : LinesNearKeys()) {
    ExpectJudgedAsPlainly(line);
    ExpectJudgedAsPlainly(FullWidth(line));
    if (HasFailure()) return;
  }
}

TEST(JudgingTest, QuickTestsAgreeWithThePlainDefinitionsOnRandomLines) {
  std::mt19937 random(98);
  std::uniform_int_distribution<std::size_t> piece(0, Pieces().size() - 1);
  std::uniform_int_distribution<int> length(0, 24);
  for (int n = 0; n < 20000; ++n) {
    std::string line;
    for (int i = length(random); i > 0; --i) line += Pieces()[piece(random)];
    ExpectJudgedAsPlainly(line);
    if (HasFailure()) return;
  }
}

TEST(BlockNameResemblanceTest, TellsANameMeantAsTheBase) {
  EXPECT_EQ(BlockNameResemblance("MAIL ", "MAIL"), Likeness::kBlanks);
  EXPECT_EQ(BlockNameResemblance("MAIL.TXT", "MAIL"), Likeness::kExtension);
  EXPECT_EQ(BlockNameResemblance(testing::Sjis("ＭＡＩＬ"), "MAIL"), Likeness::kFullWidth);
  EXPECT_EQ(BlockNameResemblance("MIAL", "MAIL"), Likeness::kSpelling);
  EXPECT_EQ(BlockNameResemblance("NEWS", "MAIL"), Likeness::kNone);
  // Short names are too near each other to guess at.
  EXPECT_EQ(BlockNameResemblance("ABD", "ABC"), Likeness::kNone);
}

}  // namespace
}  // namespace korva
