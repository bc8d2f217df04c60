#include "config/keys.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/test_support.h"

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
