// The error table's rows, as each reader of the table shows them: the
// constant, the byte catalogue's text, the screen report's text, the
// standard-error line in English and in Japanese.
#include "ground/dos_error_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "ground/dos_errors.h"
#include "host/catalogue.h"
#include "tests/test_support.h"
#include "text/fatal_error.h"
#include "text/messages.h"

namespace korva {
namespace {

struct Row {
  int number;
  int constant;
  std::string_view constant_name;
  const char* explanation;
  std::string_view text;   // UTF-8, without the mark
  std::string_view bytes;  // Shift-JIS, without the mark
  Message message;         // the byte catalogue's entry
};

#define KORVA_TEST_ROW(number, constant, explanation, text, bytes) \
  {number, err::constant, #constant, explanation, text, bytes, messages::fatal::kErrorText##number},
constexpr Row kRows[] = {KORVA_DOS_ERRORS(KORVA_TEST_ROW)};
#undef KORVA_TEST_ROW

std::string Mark(int number) { return "(ERR=" + std::to_string(number) + ")"; }

TEST(DosErrorTableTest, EachRowFeedsItsConstantAndItsTexts) {
  const Catalogue& japanese = testing::JapaneseTexts();
  std::set<std::string_view> names;
  int previous = 0;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.number);
    // In ascending order, so that a number given twice shows.
    EXPECT_GT(row.number, previous);
    previous = row.number;
    EXPECT_EQ(row.constant, row.number) << row.constant_name;
    EXPECT_TRUE(names.insert(row.constant_name).second) << row.constant_name;
    // The text and its bytes say the same, with nothing of the mark yet.
    EXPECT_EQ(testing::Sjis(std::string(row.text)), row.bytes);
    EXPECT_EQ(row.text.find("ERR"), std::string_view::npos);
    EXPECT_EQ(std::string_view(row.explanation).find("ERR"), std::string_view::npos);
    // The byte catalogue's entry, the screen report and both lines end
    // with the number's own mark.
    EXPECT_EQ(row.message.name, "fatal::kErrorText" + std::to_string(row.number));
    EXPECT_EQ(row.message.utf8, std::string(row.text) + Mark(row.number));
    EXPECT_EQ(row.message.sjis, std::string(row.bytes) + Mark(row.number));
    EXPECT_EQ(ErrorMessageText(row.number), row.message.sjis);
    EXPECT_EQ(ErrorCodeMark(row.number), Mark(row.number));
    EXPECT_EQ(ErrorExplanationId(row.number), std::string_view(row.explanation));
    EXPECT_EQ(ErrorLineText(row.number, EnglishTexts()), row.explanation + Mark(row.number));
    // The Japanese translation of the explanation is the screen's text.
    EXPECT_EQ(ErrorLineText(row.number, japanese), row.message.sjis);
  }
  EXPECT_EQ(std::size(kRows), 19u);
}

// Every row's entry is in the byte catalogue that the bytes test walks.
TEST(DosErrorTableTest, TheByteCatalogueHoldsEveryRow) {
  std::set<std::string_view> listed;
  for (const Message& message : AllMessages()) listed.insert(message.name);
  for (const Row& row : kRows) EXPECT_TRUE(listed.contains(row.message.name)) << row.number;
}

// A number with no row, next to the rows and at both ends, is undefined
// in every text.
TEST(DosErrorTableTest, ANumberWithoutARowIsUndefined) {
  const std::string undefined = testing::Sjis("未定義のエラーが発生しました(ERR=?\?)");
  for (int code : {0, 4, 6, 54, 77, 255, -1}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(ErrorMessageText(code), undefined);
    EXPECT_EQ(std::string_view(ErrorCodeMark(code)), "(ERR=?\?)");
    EXPECT_EQ(ErrorLineText(code, EnglishTexts()), "Undefined error(ERR=?\?)");
    EXPECT_EQ(ErrorLineText(code, testing::JapaneseTexts()), undefined);
  }
}

}  // namespace
}  // namespace korva
