/*
 * Feeds korva.cfg texts, held in memory, to LoadConfigBlock and checks the filled ConfigBlock or
 * the way loading fails. Four tables of cases share one parameterized fixture, so each row runs
 * twice: directly against the loader, and as a whole run that --check and --dry-run must agree
 * with. A test builds its own host, files and block, and opens the file on kInputChannel first,
 * because the loader reads on from that channel's current position. The plain tests at the end
 * cover the failure text and the Rejection record, which the tables do not look at.
 */
#include "config/loader.h"

#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "lines/line_file.h"
#include "tests/memory_host.h"
#include "tests/run_agreement.h"
#include "tests/test_support.h"
#include "text/fatal_error.h"

namespace korva {
namespace {

// The last line gets `end` too: {"MAIL", "END"} with "\r" gives "MAIL\rEND\r". A case whose last
// line must have no line end writes its bytes by hand, as EndAsLastLineWithoutLineEnd does.
std::string Join(std::initializer_list<std::string_view> lines, std::string_view end) {
  std::string bytes;
  for (std::string_view line : lines) {
    bytes.append(line);
    bytes.append(end);
  }
  return bytes;
}

// korva.cfg as it is normally written is testing::CrLf: every line ended by CR LF.
using testing::CrLf;
// A CR alone ends a line just as CR LF does, so a block joined this way must load with the same
// result (FullBlockBareCr).
std::string BareCr(std::initializer_list<std::string_view> lines) { return Join(lines, "\r"); }
// LF alone ends no line: the whole file is read as one long line, which equals no base name, so
// the result is a missing block and not a block cut off.
std::string LfOnly(std::initializer_list<std::string_view> lines) { return Join(lines, "\n"); }

// A signature in slots 1 .. 3 (slot 0 is never used).
SignatureLines Slots(std::string a, std::string b = "", std::string c = "") {
  // Slots not given are empty strings, and the comparison covers the whole row. Slots("x")
  // therefore also demands that slots 2 and 3 are empty and that slot 0 was left alone.
  return {"", std::move(a), std::move(b), std::move(c)};
}

// The two failures differ in how they reach the caller. kMalformed is a returned result; kPastEnd
// is a FatalError thrown by a read that starts where the file has no byte left.
enum class Outcome { kLoaded, kMalformed, kPastEnd };

// The defaults let a row state only what matters to it. `check` runs for kLoaded alone, so a check
// given to a failing row would go unnoticed.
struct LoadCase {
  std::string name;
  std::string bytes;
  std::string base = "MAIL";
  // The highest SIGN_ number that has a row: with 5, SIGN_05 loads and SIGN_06 is rejected.
  int capacity = 5;
  Outcome outcome = Outcome::kLoaded;
  // Does nothing by default, but is not empty: calling an empty std::function would throw
  // std::bad_function_call in rows that have no check.
  std::function<void(const ConfigBlock&)> check = [](const ConfigBlock&) {};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LoadCase. Without it a failing row would be shown as a dump of the struct's bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// Holds no state of its own. Both TEST_P bodies hang on this one fixture, which is why a table
// instantiated once runs through both of them.
class LoadConfigBlockTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadConfigBlockTest, Loads) {
  const LoadCase& c = GetParam();
  MemoryHost host;
  host.Put("KORVA.CFG", c.bytes);
  LineFiles files(host);
  files.OpenInput("KORVA.CFG", kInputChannel);
  ConfigBlock block(c.capacity);

  switch (c.outcome) {
    case Outcome::kLoaded:
      // ASSERT and not EXPECT: it leaves the test on failure, so that `check` does not add
      // misleading failures from a half-filled block.
      ASSERT_EQ(LoadConfigBlock(files, c.base, block), LoadResult::kLoaded);
      c.check(block);
      break;
    case Outcome::kMalformed:
      EXPECT_EQ(LoadConfigBlock(files, c.base, block), LoadResult::kMalformed);
      break;
    case Outcome::kPastEnd:
      // The loader returns nothing in these cases, so reaching the line after the call is itself
      // the failure.
      try {
        LoadConfigBlock(files, c.base, block);
        ADD_FAILURE() << "no FatalError";
      } catch (const FatalError& error) {
        // Tells a read past the end from other fatal errors, such as one about opening the file.
        EXPECT_EQ(error.code(), err::kInputPastEnd);
        // The report names the loader's read, not the line file code.
        EXPECT_TRUE(std::string_view(error.where().file_name()).ends_with("config/loader.cc"))
            << error.where().file_name();
      }
      break;
  }
}

// korva98 --check agrees with a whole run on each case: an error exactly
// when the run fails; and --dry-run shows what the run writes.
TEST_P(LoadConfigBlockTest, CheckAndDryRunAgreeWithTheRun) {
  // The capacity goes to the run as text of at least two digits: 5 becomes "05", 0 becomes "00",
  // and 99 stays as it is.
  const LoadCase& c = GetParam();
  std::string capacity = std::to_string(c.capacity);
  if (capacity.size() < 2) capacity = "0" + capacity;
  // One message text serves all rows. It contains FOO and "--", the board name and the placeholder
  // that kFullBlock defines.
  AgreementCase run = {.config = c.bytes,
                       .messages = "DW;FOO;x\r\n--\r\n\r\n/ES\r\n",
                       .capacity = capacity,
                       .base = c.base};
  // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
  // disagreements themselves.
  EXPECT_EQ(RunDisagreements(run), std::vector<std::string>{});
}

// A block using every kind of section once.
const std::initializer_list<std::string_view> kFullBlock = {
    "MAIL",         "DEF_SIGN",    "--",       "SIGN_01", "Best regards", "SIGN_END",
    "BOARD_01",     "01FOO",       "Line for FOO", "END", "02FOO",        "a",
    "b",            "c",           "BOARD_END", "LINE_01", "BAR",         "LINE_END",
    "END"};

// Shared by the rows that write the same block with different line ends or with bytes after its
// "END"; the result must not depend on either.
void CheckFullBlock(const ConfigBlock& b) {
  EXPECT_EQ(b.PlaceholderLine, "--");
  EXPECT_EQ(b.SignTable[1], Slots("Best regards"));
  EXPECT_EQ(b.LastSign, 1);
  EXPECT_EQ(b.BoardTable.name[1], "FOO");
  // The number of the entry read last, not a count. The name is likewise one per section: both
  // "01FOO" and "02FOO" write name[1].
  EXPECT_EQ(b.BoardTable.last_entry[1], 2);
  EXPECT_EQ(b.BoardTable.entries[1][1], Slots("Line for FOO"));
  // "c" fills the third slot and closes the entry without an "END", so the next line, "BOARD_END",
  // is read where an entry header is expected and closes the section.
  EXPECT_EQ(b.BoardTable.entries[1][2], Slots("a", "b", "c"));
  EXPECT_EQ(b.LastBoard, 1);
  EXPECT_EQ(b.LineList[1], "BAR");
  EXPECT_EQ(b.LastLine, 1);
}

// Rows about finding the block, its placeholder and its "END". In PlaceholderMayBeEnd the first
// "END" is read as the placeholder, so the block goes on and the second DEF_SIGN replaces it with
// "p"; an "END" taken as the block's end would leave no "p". In LinesAfterEndNotRead a loader that
// read on would meet DEF_SIGN as the file's last line and fail.
const LoadCase kBlockCases[] = {
    {.name = "FullBlockCrLf", .bytes = CrLf(kFullBlock), .check = CheckFullBlock},
    {.name = "FullBlockBareCr", .bytes = BareCr(kFullBlock), .check = CheckFullBlock},
    {.name = "FullBlockEndingInCtrlZ", .bytes = CrLf(kFullBlock) + "\x1A" "END\r\n",
     .check = CheckFullBlock},
    {.name = "SecondBlock",
     .bytes = CrLf({"NEWS", "DEF_SIGN", "news", "END", "MAIL", "DEF_SIGN", "mail", "END"}),
     .check = [](const ConfigBlock& b) { EXPECT_EQ(b.PlaceholderLine, "mail"); }},
    {.name = "NameLineLowerCase",
     .bytes = CrLf({"mail", "DEF_SIGN", "p", "END"}),
     .check = [](const ConfigBlock& b) { EXPECT_EQ(b.PlaceholderLine, "p"); }},
    {.name = "NameLineMixedCase",
     .bytes = CrLf({"Mail", "DEF_SIGN", "p", "END"}),
     .base = "mAIL",
     .check = [](const ConfigBlock& b) { EXPECT_EQ(b.PlaceholderLine, "p"); }},
    {.name = "NameLineInsideOtherBlock",
     .bytes = CrLf({"NEWS", "DEF_SIGN", "news", "MAIL", "LINE_01", "FROMNEWS", "LINE_END", "END",
                    "MAIL", "LINE_01", "REAL", "LINE_END", "END"}),
     .check =
         [](const ConfigBlock& b) {
           // The search compares lines with the base name and knows nothing of block structure, so
           // it stops at the "MAIL" inside NEWS. The DEF_SIGN before that line has been skipped,
           // and the first "END" after it finishes loading before the second "MAIL" is reached.
           EXPECT_EQ(b.PlaceholderLine, "");
           EXPECT_EQ(b.LineList[1], "FROMNEWS");
         }},
    {.name = "EmptyBaseMatchesFirstEmptyLine",
     .bytes = CrLf({"NEWS", "", "DEF_SIGN", "first", "END", "", "DEF_SIGN", "second", "END"}),
     .base = "",
     .check = [](const ConfigBlock& b) { EXPECT_EQ(b.PlaceholderLine, "first"); }},
    {.name = "EmptyBaseWithoutEmptyLine",
     .bytes = CrLf({"MAIL", "END"}),
     .base = "",
     .outcome = Outcome::kMalformed},
    {.name = "NoBlockForBase",
     .bytes = CrLf({"NEWS", "END", "MAILX", "END"}),
     .outcome = Outcome::kMalformed},
    {.name = "LowerCaseEndDoesNotEndBlock",
     .bytes = CrLf({"MAIL", "end", "DEF_SIGN", "p", "END"}),
     .check = [](const ConfigBlock& b) { EXPECT_EQ(b.PlaceholderLine, "p"); }},
    {.name = "DefSignAnyCasePlaceholderVerbatim",
     .bytes = CrLf({"MAIL", "Def_Sign", "  -- x ", "END"}),
     .check = [](const ConfigBlock& b) { EXPECT_EQ(b.PlaceholderLine, "  -- x "); }},
    {.name = "PlaceholderIsNotTestedAsHeaderButDefSignLineIs",
     // The placeholder "SIGN_01" is not a section header; the DEF_SIGN line
     // stays the current line and is no header either.
     .bytes = CrLf({"MAIL", "DEF_SIGN", "SIGN_01", "x", "END"}),
     .check =
         [](const ConfigBlock& b) {
           EXPECT_EQ(b.PlaceholderLine, "SIGN_01");
           // Section numbers start at 1, so 0 means that no SIGN_ section was opened.
           EXPECT_EQ(b.LastSign, 0);
           // Had the placeholder become the current line, the SIGN pass would have opened section
           // 1, stored "x" in it and run into the end of the file. As it is, "x" is an ignored
           // block line.
           EXPECT_EQ(b.SignTable[1], Slots(""));
         }},
    {.name = "PlaceholderMayBeEnd",
     .bytes = CrLf({"MAIL", "DEF_SIGN", "END", "DEF_SIGN", "p", "END"}),
     .check = [](const ConfigBlock& b) { EXPECT_EQ(b.PlaceholderLine, "p"); }},
    {.name = "MissingDefSign",
     .bytes = CrLf({"MAIL", "LINE_01", "BAR", "LINE_END", "END"}),
     .check = [](const ConfigBlock& b) { EXPECT_EQ(b.PlaceholderLine, ""); }},
    {.name = "EndAsLastLine",
     .bytes = CrLf({"MAIL", "DEF_SIGN", "p", "END"}),
     .check = [](const ConfigBlock& b) { EXPECT_EQ(b.PlaceholderLine, "p"); }},
    {.name = "EndAsLastLineWithoutLineEnd",
     .bytes = "MAIL\r\nDEF_SIGN\r\np\r\nEND",
     .check = [](const ConfigBlock& b) { EXPECT_EQ(b.PlaceholderLine, "p"); }},
    {.name = "LinesAfterEndNotRead",
     .bytes = CrLf({"MAIL", "END", "DEF_SIGN"}),
     .check = [](const ConfigBlock& b) { EXPECT_EQ(b.PlaceholderLine, ""); }},
};
// The row's name becomes part of the test's name. GoogleTest wants such names unique within a
// table and made of letters, digits and underscores only, hence no blanks or hyphens in them.
INSTANTIATE_TEST_SUITE_P(Blocks, LoadConfigBlockTest, ::testing::ValuesIn(kBlockCases),
                         [](const auto& info) { return info.param.name; });

// Many of these rows turn on which line is current when a section reader returns, since the SIGN,
// BOARD and LINE passes run in that order over one current line. A line can thus be stored as text
// and then open a section. In SignNumberAboveCapacityInOtherBlock, SIGN_06 does no harm with
// capacity 5: while searching, a line is only compared with the base name.
const LoadCase kSectionCases[] = {
    {.name = "LowerCaseHeadersAndBoardEnd",
     .bytes = CrLf({"MAIL", "sign_02", "s", "SIGN_END", "Board_03", "01foo", "x", "end",
                    "board_end", "line_04", "n", "LINE_END", "END"}),
     .check =
         [](const ConfigBlock& b) {
           // Headers, an entry's "END" and "BOARD_END" match in any case. "SIGN_END", "LINE_END"
           // and the block's "END" need capitals, so the row keeps those in upper case.
           EXPECT_EQ(b.SignTable[2], Slots("s"));
           EXPECT_EQ(b.BoardTable.name[3], "foo");
           EXPECT_EQ(b.BoardTable.entries[3][1], Slots("x"));
           EXPECT_EQ(b.LineList[4], "n");
         }},
    {.name = "HighestSectionNumbers",
     .bytes = CrLf({"MAIL", "SIGN_99", "s", "SIGN_END", "BOARD_20", "20FOO", "x", "END",
                    "BOARD_END", "LINE_10", "n", "LINE_END", "END"}),
     .capacity = 99,
     .check =
         [](const ConfigBlock& b) {
           // The row raises the capacity to 99, since SIGN_99 would otherwise be rejected before a
           // line of it is read.
           EXPECT_EQ(b.SignTable[99], Slots("s"));
           EXPECT_EQ(b.BoardTable.entries[20][20], Slots("x"));
           EXPECT_EQ(b.BoardTable.last_entry[20], 20);
           EXPECT_EQ(b.LineList[10], "n");
         }},
    {.name = "NotHeaders",
     .bytes = CrLf({"MAIL", "SIGN_1", "x", "SIGN_END", "SIGN_001", "x", "SIGN_00", "x",
                    "SIGN_01 ", "x", "SIGN_\x82\x4F\x82\x50", "x", "BOARD_21", "01FOO", "x",
                    "end", "BOARD_END", "BOARD_00", "LINE_11", "x", "LINE_END", "LINE_00",
                    "END"}),
     .capacity = 99,
     .check =
         [](const ConfigBlock& b) {
           // None of these lines opens a section, so the lines between them are ignored at block
           // level. That is why the "end" after "01FOO" is in lower case: in capitals it would end
           // the block there, and the lines after it would go untested.
           EXPECT_EQ(b.LastSign, 0);
           EXPECT_EQ(b.LastBoard, 0);
           EXPECT_EQ(b.LastLine, 0);
           for (const SignatureLines& row : b.SignTable) EXPECT_EQ(row, Slots(""));
           EXPECT_EQ(b.BoardTable.name[1], "");
         }},
    {.name = "SignEndLowerCaseIsALine",
     .bytes = CrLf({"MAIL", "SIGN_01", "a", "sign_end", "SIGN_END", "END"}),
     .check = [](const ConfigBlock& b) { EXPECT_EQ(b.SignTable[1], Slots("a", "sign_end")); }},
    {.name = "FourSignLines",
     // The fourth line and the SIGN_END are read at block level, where
     // they mean nothing.
     .bytes = CrLf({"MAIL", "SIGN_01", "a", "b", "c", "d", "SIGN_END", "END"}),
     .check =
         [](const ConfigBlock& b) {
           EXPECT_EQ(b.SignTable[1], Slots("a", "b", "c"));
           EXPECT_EQ(b.SignTable[1][0], "");
         }},
    {.name = "FourthSignLineReadAtBlockLevel",
     .bytes = CrLf({"MAIL", "SIGN_01", "a", "b", "c", "DEF_SIGN", "p", "END"}),
     .check =
         [](const ConfigBlock& b) {
           // "c" closes the section, so DEF_SIGN is read as a block line and takes "p" as its
           // placeholder. A section that waited for "SIGN_END" would swallow both.
           EXPECT_EQ(b.SignTable[1], Slots("a", "b", "c"));
           EXPECT_EQ(b.PlaceholderLine, "p");
         }},
    {.name = "ThirdLineStartsLaterSignSection",
     .bytes = CrLf({"MAIL", "SIGN_01", "a", "b", "SIGN_02", "x", "SIGN_END", "END"}),
     .check =
         [](const ConfigBlock& b) {
           // "SIGN_02" counts twice: it is stored as the third line of section 1 and, being still
           // the current line, matches the header test, which goes on from number 2.
           EXPECT_EQ(b.SignTable[1], Slots("a", "b", "SIGN_02"));
           EXPECT_EQ(b.SignTable[2], Slots("x"));
           EXPECT_EQ(b.LastSign, 2);
         }},
    {.name = "ThirdLineSameSignSectionNotReadAgain",
     .bytes = CrLf({"MAIL", "SIGN_02", "a", "b", "SIGN_02", "c", "SIGN_END", "END"}),
     .check =
         [](const ConfigBlock& b) { EXPECT_EQ(b.SignTable[2], Slots("a", "b", "SIGN_02")); }},
    {.name = "ThirdLineEarlierSignSectionNotReadInSamePass",
     .bytes = CrLf({"MAIL", "SIGN_02", "a", "b", "SIGN_01", "c", "SIGN_END", "END"}),
     .check =
         [](const ConfigBlock& b) {
           // After section 2 the pass goes on from number 3, so the stored "SIGN_01" is not tested
           // against 1. "c" and "SIGN_END" are then ignored as block lines.
           EXPECT_EQ(b.SignTable[1], Slots(""));
           EXPECT_EQ(b.LastSign, 2);
         }},
    {.name = "ThirdLineStartsBoardAndLineSections",
     .bytes = CrLf({"MAIL", "SIGN_01", "a", "b", "BOARD_02", "01FOO", "x", "END", "BOARD_END",
                    "SIGN_02", "c", "d", "line_03", "BAR", "LINE_END", "END"}),
     .check =
         [](const ConfigBlock& b) {
           // The stored "BOARD_02" is still current when the SIGN pass ends, so the BOARD pass
           // opens section 2 with it. Further on, "line_03" passes the BOARD pass without a match
           // and opens a section in the LINE pass.
           EXPECT_EQ(b.SignTable[1], Slots("a", "b", "BOARD_02"));
           EXPECT_EQ(b.BoardTable.entries[2][1], Slots("x"));
           EXPECT_EQ(b.SignTable[2], Slots("c", "d", "line_03"));
           EXPECT_EQ(b.LineList[3], "BAR");
         }},
    {.name = "EntryEndAnyCase",
     .bytes = CrLf({"MAIL", "BOARD_01", "01FOO", "x", "End", "02FOO", "y", "eNd", "BOARD_END",
                    "END"}),
     .check =
         [](const ConfigBlock& b) {
           EXPECT_EQ(b.BoardTable.entries[1][1], Slots("x"));
           EXPECT_EQ(b.BoardTable.entries[1][2], Slots("y"));
           EXPECT_EQ(b.BoardTable.last_entry[1], 2);
         }},
    {.name = "EndAfterThirdEntryLineIsAnEntryHeader",
     .bytes = CrLf({"MAIL", "BOARD_01", "01FOO", "a", "b", "c", "END", "x", "y", "end",
                    "BOARD_END", "END"}),
     .check =
         [](const ConfigBlock& b) {
           EXPECT_EQ(b.BoardTable.entries[1][1], Slots("a", "b", "c"));
           // "c" had already closed entry 1, so "END" is taken apart as an entry header: "EN"
           // reads as number 0 and the rest, "D", becomes the board name. The lines "x" and "y"
           // therefore land in entry 0.
           EXPECT_EQ(b.BoardTable.name[1], "D");
           EXPECT_EQ(b.BoardTable.last_entry[1], 0);
           EXPECT_EQ(b.BoardTable.entries[1][0], Slots("x", "y"));
         }},
    {.name = "EntryHeaderShapes",
     // One-character numbers, blanks and a short header: the number is
     // read from the first two bytes and the name from the third on.
     .bytes = CrLf({"MAIL", "BOARD_01", "3", "x", "END", "BOARD_END", "BOARD_02", " 4FOO", "y",
                    "END", "BOARD_END", "BOARD_03", "00ZERO", "z", "END", "BOARD_END",
                    "BOARD_04", "\x82\x54" "FW", "w", "END", "BOARD_END", "END"}),
     .check =
         [](const ConfigBlock& b) {
           // The header "3" has no third byte, which gives an empty name and not an error.
           EXPECT_EQ(b.BoardTable.name[1], "");
           EXPECT_EQ(b.BoardTable.entries[1][3], Slots("x"));
           EXPECT_EQ(b.BoardTable.name[2], "FOO");
           EXPECT_EQ(b.BoardTable.entries[2][4], Slots("y"));
           EXPECT_EQ(b.BoardTable.name[3], "ZERO");
           EXPECT_EQ(b.BoardTable.entries[3][0], Slots("z"));
           // A section without entries shows 0 here as well, so it is the stored "z" that proves
           // entry 0 was read.
           EXPECT_EQ(b.BoardTable.last_entry[3], 0);
           // A full-width digit counts as its half-width form.
           EXPECT_EQ(b.BoardTable.name[4], "FW");
           // The digit fills two bytes in Shift-JIS, so it takes up the whole number field and the
           // name still starts at the third byte.
           EXPECT_EQ(b.BoardTable.entries[4][5], Slots("w"));
         }},
    {.name = "BoardEndIsReadWithoutEndTest",
     // A board section with no entry at all; its BOARD_END is also the
     // first line tested by the LINE pass.
     .bytes = CrLf({"MAIL", "BOARD_07", "BOARD_END", "END"}),
     .check =
         [](const ConfigBlock& b) {
           // Set when the section opens, before an entry is looked for, so a section without
           // entries counts too.
           EXPECT_EQ(b.LastBoard, 7);
           EXPECT_EQ(b.BoardTable.last_entry[7], 0);
         }},
    {.name = "SeveralLineNamesKeepLast",
     .bytes = CrLf({"MAIL", "LINE_01", "A", "B", "LINE_END", "END"}),
     .check = [](const ConfigBlock& b) { EXPECT_EQ(b.LineList[1], "B"); }},
    {.name = "LineEndLowerCaseIsAName",
     .bytes = CrLf({"MAIL", "LINE_01", "A", "line_end", "LINE_END", "END"}),
     .check = [](const ConfigBlock& b) { EXPECT_EQ(b.LineList[1], "line_end"); }},
    {.name = "LastNumbersFollowFileOrder",
     .bytes = CrLf({"MAIL", "SIGN_05", "a", "SIGN_END", "SIGN_03", "b", "SIGN_END", "BOARD_05",
                    "01X", "x", "END", "BOARD_END", "BOARD_02", "01Y", "y", "END", "BOARD_END",
                    "LINE_09", "P", "LINE_END", "LINE_04", "Q", "LINE_END", "END"}),
     .check =
         [](const ConfigBlock& b) {
           // These hold the section opened last, not the highest: SIGN_05 followed by SIGN_03
           // gives 3. What section 5 stored stays in the table.
           EXPECT_EQ(b.LastSign, 3);
           EXPECT_EQ(b.LastBoard, 2);
           EXPECT_EQ(b.LastLine, 4);
           EXPECT_EQ(b.SignTable[5], Slots("a"));
           EXPECT_EQ(b.BoardTable.name[5], "X");
           EXPECT_EQ(b.LineList[9], "P");
         }},
    {.name = "SectionsReadTwiceOverwriteSlotBySlot",
     .bytes = CrLf({"MAIL", "SIGN_01", "a", "b", "c", "BOARD_01", "01FOO", "p", "q", "END",
                    "02FOO", "r", "END", "BOARD_END", "SIGN_01", "x", "SIGN_END", "BOARD_01",
                    "01BAR", "z", "END", "BOARD_END", "END"}),
     .check =
         [](const ConfigBlock& b) {
           // Opening a section again clears nothing. The second SIGN_01 has one line, so "x"
           // replaces "a" while "b" and "c" remain from the first reading.
           EXPECT_EQ(b.SignTable[1], Slots("x", "b", "c"));
           EXPECT_EQ(b.BoardTable.name[1], "BAR");
           // Falls back from 2 to 1 with the second reading, although the lines of entry 2 are
           // still there, as the last check shows.
           EXPECT_EQ(b.BoardTable.last_entry[1], 1);
           EXPECT_EQ(b.BoardTable.entries[1][1], Slots("z", "q"));
           EXPECT_EQ(b.BoardTable.entries[1][2], Slots("r"));
         }},
    {.name = "SignNumberAtCapacity",
     .bytes = CrLf({"MAIL", "SIGN_05", "a", "SIGN_END", "END"}),
     .check = [](const ConfigBlock& b) { EXPECT_EQ(b.SignTable[5], Slots("a")); }},
    {.name = "SignNumberAboveCapacityInOtherBlock",
     .bytes = CrLf({"NEWS", "SIGN_06", "a", "SIGN_END", "END", "MAIL", "END"}),
     .check = [](const ConfigBlock& b) { EXPECT_EQ(b.LastSign, 0); }},
};
INSTANTIATE_TEST_SUITE_P(Sections, LoadConfigBlockTest, ::testing::ValuesIn(kSectionCases),
                         [](const auto& info) { return info.param.name; });

// Section numbers and the capacity at the ends of their ranges.
const LoadCase kNumberEndCases[] = {
    {.name = "LowestSectionNumbers",
     .bytes = CrLf({"MAIL", "SIGN_01", "s", "SIGN_END", "BOARD_01", "00A", "x", "END", "01B", "y",
                    "END", "BOARD_END", "LINE_01", "n", "LINE_END", "END"}),
     .capacity = 1,
     .check =
         [](const ConfigBlock& b) {
           EXPECT_EQ(b.LastSign, 1);
           EXPECT_EQ(b.SignTable[1], Slots("s"));
           EXPECT_EQ(b.LastBoard, 1);
           // Entry numbers start at 0, unlike section numbers, which start at 1.
           EXPECT_EQ(b.BoardTable.entries[1][0], Slots("x"));
           EXPECT_EQ(b.BoardTable.entries[1][1], Slots("y"));
           EXPECT_EQ(b.BoardTable.last_entry[1], 1);
           EXPECT_EQ(b.LastLine, 1);
           EXPECT_EQ(b.LineList[1], "n");
         }},
    {.name = "EntryNumbersInEachForm",
     // Two ASCII digits up to the last entry; otherwise the first two bytes
     // read as a number: a full-width digit, a digit and a blank, one digit.
     .bytes = CrLf({"MAIL", "BOARD_01", "20A", "a", "END", testing::Sjis("５B"), "b", "END",
                    "1 C", "c", "END", "9", "d", "END", "BOARD_END", "END"}),
     .check =
         [](const ConfigBlock& b) {
           EXPECT_EQ(b.BoardTable.entries[1][20], Slots("a"));
           EXPECT_EQ(b.BoardTable.entries[1][5], Slots("b"));
           EXPECT_EQ(b.BoardTable.entries[1][1], Slots("c"));
           EXPECT_EQ(b.BoardTable.entries[1][9], Slots("d"));
           // The file gives the numbers 20, 5, 1 and 9 in that order, and the last one read
           // counts, not the largest.
           EXPECT_EQ(b.BoardTable.last_entry[1], 9);
           // The header "9" has no name part, and its empty name replaces the "C" of the entry
           // before it.
           EXPECT_EQ(b.BoardTable.name[1], "");
         }},
    {.name = "ThreeDigitNumbersAreNoHeaders",
     .bytes = CrLf({"MAIL", "SIGN_100", "x", "SIGN_END", "BOARD_100", "01FOO", "x", "END",
                    "BOARD_END", "LINE_100", "x", "LINE_END", "END"}),
     .capacity = 99,
     .check =
         [](const ConfigBlock& b) {
           // The number must be the whole rest of the line. If its first two digits were enough,
           // SIGN_100 would open section 10, for which capacity 99 has a row.
           EXPECT_EQ(b.LastSign, 0);
           EXPECT_EQ(b.LastBoard, 0);
           EXPECT_EQ(b.LastLine, 0);
         }},
    {.name = "CapacityZeroWithoutSignSections",
     .bytes = CrLf({"MAIL", "DEF_SIGN", "--", "END"}),
     .capacity = 0,
     .check =
         [](const ConfigBlock& b) {
           // The capacity is compared only when a SIGN_ section opens, so a block without one
           // loads even when the table has no row to fill.
           EXPECT_EQ(b.SignCapacity(), 0);
           EXPECT_EQ(b.LastSign, 0);
         }},
    {.name = "CapacityZeroHasNoRowForSign01",
     .bytes = CrLf({"MAIL", "SIGN_01", "a", "SIGN_END", "END"}),
     .capacity = 0,
     .outcome = Outcome::kMalformed},
    {.name = "CapacityOneHasNoRowForSign02",
     .bytes = CrLf({"MAIL", "SIGN_02", "a", "SIGN_END", "END"}),
     .capacity = 1,
     .outcome = Outcome::kMalformed},
    {.name = "Capacity98HasNoRowForSign99",
     .bytes = CrLf({"MAIL", "SIGN_99", "a", "SIGN_END", "END"}),
     .capacity = 98,
     .outcome = Outcome::kMalformed},
};
INSTANTIATE_TEST_SUITE_P(NumberEnds, LoadConfigBlockTest, ::testing::ValuesIn(kNumberEndCases),
                         [](const auto& info) { return info.param.name; });

// Whether a file that stops short gives kMalformed or kPastEnd depends on the read that took its
// last line. Most reads are followed by an end test and give kMalformed, as with an entry's "END".
// The placeholder, an entry header and "BOARD_END" are taken without one, so the next read finds
// no byte and throws. A Ctrl-Z counts as the end of the file, whatever follows it.
const LoadCase kFailureCases[] = {
    {.name = "NameLineIsLastLine",
     .bytes = CrLf({"NEWS", "END", "MAIL"}),
     .outcome = Outcome::kMalformed},
    {.name = "BlockRunsIntoEndOfFile",
     .bytes = CrLf({"MAIL", "DEF_SIGN", "p", "x"}),
     .outcome = Outcome::kMalformed},
    {.name = "DefSignIsLastLine",
     // DEF_SIGN is a block line: the end test after it comes first.
     .bytes = CrLf({"MAIL", "DEF_SIGN"}),
     .outcome = Outcome::kMalformed},
    {.name = "HeaderIsLastLine",
     .bytes = CrLf({"MAIL", "BOARD_01"}),
     .outcome = Outcome::kMalformed},
    {.name = "LfOnlyFileIsOneLine",
     .bytes = LfOnly({"MAIL", "DEF_SIGN", "p", "END"}),
     .outcome = Outcome::kMalformed},
    {.name = "SignSectionRunsIntoEnd",
     .bytes = CrLf({"MAIL", "SIGN_01", "a", "b"}),
     .outcome = Outcome::kMalformed},
    {.name = "SignEndIsLastLine",
     .bytes = CrLf({"MAIL", "SIGN_01", "a", "SIGN_END"}),
     .outcome = Outcome::kMalformed},
    {.name = "EntryEndIsLastLine",
     .bytes = CrLf({"MAIL", "BOARD_01", "01FOO", "a", "END"}),
     .outcome = Outcome::kMalformed},
    {.name = "LineEndIsLastLine",
     .bytes = CrLf({"MAIL", "LINE_01", "A", "LINE_END"}),
     .outcome = Outcome::kMalformed},
    {.name = "CtrlZCutsLineSection",
     .bytes = CrLf({"MAIL", "LINE_01", "A"}) + "\x1A" + CrLf({"LINE_END", "END"}),
     .outcome = Outcome::kMalformed},
    {.name = "SignAboveCapacity",
     .bytes = CrLf({"MAIL", "SIGN_06", "a", "SIGN_END", "END"}),
     .outcome = Outcome::kMalformed},
    {.name = "EntryNumberAbove20",
     .bytes = CrLf({"MAIL", "BOARD_01", "21X", "a", "END", "BOARD_END", "END"}),
     .outcome = Outcome::kMalformed},
    {.name = "EntryNumberNegative",
     .bytes = CrLf({"MAIL", "BOARD_01", "-1NAME", "a", "END", "BOARD_END", "END"}),
     .outcome = Outcome::kMalformed},
    {.name = "EmptyFile", .bytes = "", .outcome = Outcome::kPastEnd},
    {.name = "PlaceholderIsLastLine",
     .bytes = CrLf({"MAIL", "DEF_SIGN", "p"}),
     .outcome = Outcome::kPastEnd},
    {.name = "PlaceholderBeforeCtrlZ",
     .bytes = CrLf({"MAIL", "DEF_SIGN", "p"}) + "\x1A" + CrLf({"END"}),
     .outcome = Outcome::kPastEnd},
    {.name = "EntryHeaderIsLastLine",
     .bytes = CrLf({"MAIL", "BOARD_01", "01FOO"}),
     .outcome = Outcome::kPastEnd},
    {.name = "BoardEndIsLastLine",
     .bytes = CrLf({"MAIL", "BOARD_01", "01FOO", "a", "END", "BOARD_END"}),
     .outcome = Outcome::kPastEnd},
    {.name = "BoardEndIsLastLineBareCr",
     .bytes = BareCr({"MAIL", "BOARD_01", "01FOO", "a", "END", "board_end"}),
     .outcome = Outcome::kPastEnd},
};
INSTANTIATE_TEST_SUITE_P(Failures, LoadConfigBlockTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return info.param.name; });

// The expected text is spelled as byte escapes, so the check does not depend on the encoding the
// compiler uses for string literals.
TEST(ConfigFailureTextTest, IsShiftJisBytes) {
  // ＣＦＧファイルがおかしいです
  EXPECT_EQ(ConfigFailureText(),
            "\x82\x62\x82\x65\x82\x66\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x82\xA8\x82\xA9"
            "\x82\xB5\x82\xA2\x82\xC5\x82\xB7");
}

TEST(RejectionTest, NamesTheBlockSectionOrEntryAndItsLine) {
  using Kind = Rejection::Kind;
  struct Case {
    std::string name;
    std::string bytes;
    Kind kind;
    // Counted from 1; 0 goes with kNoBlock, which has no line in the file to point to.
    int line_number;
    // As written in the file, so "mail" stays in lower case. For kNoBlock it is the base name the
    // caller gave.
    std::string line;
  } cases[] = {
      {"no block", CrLf({"NEWS", "END"}), Kind::kNoBlock, 0, "MAIL"},
      {"empty file but one line", CrLf({"NEWS"}), Kind::kNoBlock, 0, "MAIL"},
      {"name line is the last line", CrLf({"NEWS", "END", "mail"}), Kind::kBlockCutOff, 3, "mail"},
      {"block without END", CrLf({"NEWS", "END", "Mail", "DEF_SIGN", "p", "x"}),
       Kind::kBlockCutOff, 3, "Mail"},
      {"lower case end", CrLf({"MAIL", "end"}), Kind::kBlockCutOff, 1, "MAIL"},
      {"LF-only file", LfOnly({"MAIL", "END"}), Kind::kNoBlock, 0, "MAIL"},
      {"SIGN section", CrLf({"MAIL", "DEF_SIGN", "--", "sign_02", "a", "b"}), Kind::kSectionCutOff,
       4, "sign_02"},
      {"LINE section", CrLf({"MAIL", "LINE_10", "A", "line_end"}), Kind::kSectionCutOff, 2,
       "LINE_10"},
      {"board entry", CrLf({"MAIL", "BOARD_01", "01FOO", "a", "END", "02FOO", "b"}),
       Kind::kEntryCutOff, 6, "02FOO"},
      // A section closed by the file's last line leaves the block without END.
      {"SIGN_END as the last line", CrLf({"NEWS", "END", "MAIL", "SIGN_01", "a", "SIGN_END"}),
       Kind::kBlockCutOff, 3, "MAIL"},
      {"third SIGN line as the last line", CrLf({"MAIL", "SIGN_01", "a", "b", "c"}),
       Kind::kBlockCutOff, 1, "MAIL"},
      {"LINE_END as the last line", CrLf({"MAIL", "LINE_01", "A", "LINE_END"}),
       Kind::kBlockCutOff, 1, "MAIL"},
      {"entry end as the last line", CrLf({"MAIL", "BOARD_01", "01FOO", "a", "end"}),
       Kind::kBlockCutOff, 1, "MAIL"},
      {"third entry line as the last line", CrLf({"MAIL", "BOARD_01", "01FOO", "a", "b", "c"}),
       Kind::kBlockCutOff, 1, "MAIL"},
      {"SIGN above the capacity", CrLf({"MAIL", "SIGN_06", "a", "SIGN_END", "END"}),
       Kind::kSignBeyondCapacity, 2, "SIGN_06"},
      {"entry number above 20", CrLf({"MAIL", "BOARD_01", "21X", "a", "END", "BOARD_END", "END"}),
       Kind::kEntryNumberOutOfRange, 3, "21X"},
      {"entry number below 0", CrLf({"MAIL", "BOARD_01", "-1X", "a", "END", "BOARD_END", "END"}),
       Kind::kEntryNumberOutOfRange, 3, "-1X"},
  };
  // The checks in the loop are EXPECTs that print the case's name, so one failing case neither
  // hides the later ones nor stays unidentified.
  for (const Case& c : cases) {
    MemoryHost host;
    host.Put("KORVA.CFG", c.bytes);
    LineFiles files(host);
    files.OpenInput("KORVA.CFG", kInputChannel);
    // Capacity 5 makes SIGN_06 the first number without a row.
    ConfigBlock block(5);
    // A new record for each case, so that a kind left over from the case before cannot pass for
    // this one's.
    Rejection rejection;
    EXPECT_EQ(LoadConfigBlock(files, "MAIL", block, &rejection), LoadResult::kMalformed) << c.name;
    EXPECT_EQ(rejection.kind, c.kind) << c.name;
    EXPECT_EQ(rejection.line_number, c.line_number) << c.name;
    EXPECT_EQ(rejection.line, c.line) << c.name;
  }
}

// SIGN_05 with capacity 5 is the highest section that fits, so this also shows that the limit
// itself is not rejected.
TEST(RejectionTest, NoneWhenTheBlockLoads) {
  MemoryHost host;
  host.Put("KORVA.CFG", CrLf({"MAIL", "SIGN_05", "a", "SIGN_END", "END"}));
  LineFiles files(host);
  files.OpenInput("KORVA.CFG", kInputChannel);
  ConfigBlock block(5);
  Rejection rejection;
  EXPECT_EQ(LoadConfigBlock(files, "MAIL", block, &rejection), LoadResult::kLoaded);
  // The loader writes the record on success too, so one reused after a failed load would be set
  // back to kNone.
  EXPECT_EQ(rejection.kind, Rejection::Kind::kNone);
}

}  // namespace
}  // namespace korva
