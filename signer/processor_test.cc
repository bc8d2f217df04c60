#include "signer/processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/memory_host.h"
#include "tests/run_agreement.h"
#include "tests/test_support.h"
#include "text/fatal_error.h"

namespace korva {
namespace {

using testing::CrLf;

// The generator written out plainly, so that the tests count draws and
// place them without going through the code under test.
constexpr std::uint64_t kRange = 1 << 24;
// These two must match what RandomSource computes, or the states expected below and the starts
// placed for a pick are wrong.
constexpr std::uint64_t kMultiplier = 16598013;
constexpr std::uint64_t kIncrement = 12820163;
constexpr std::uint64_t kInverse = 602453;  // kMultiplier * kInverse = 1 modulo 2^24

// The state is reduced after every step, so the product stays below 2^48 and cannot overflow 64
// bits. From state 1 one draw gives 16598013 + 12820163 = 29418176, less 2^24, which is 12640960.
// With 0 draws the state comes back as it was.
std::uint32_t StateAfter(std::uint64_t state, int draws) {
  for (int i = 0; i < draws; ++i) state = (state * kMultiplier + kIncrement) % kRange;
  return static_cast<std::uint32_t>(state);
}

// The start state whose `draw`-th draw leaves `state`.
std::uint32_t StartFor(int draw, std::uint64_t state) {
  // Undoes one draw per turn: the increment is taken off first, then the multiplier is cancelled
  // by its inverse. Adding kRange keeps the difference from going below 0. From 12640960 the
  // difference is 16598013, the multiplier itself, and times kInverse that is 1 modulo 2^24, the
  // state one draw earlier.
  for (int i = 0; i < draw; ++i) state = (state + kRange - kIncrement) % kRange * kInverse % kRange;
  return static_cast<std::uint32_t>(state);
}

// A state in the middle of the share of [0, 1) that DrawIndex(count) maps
// to `entry`, far from any rounding question at the edges.
std::uint32_t MiddleOf(int entry, int count) {
  // Entry 1 of 2 gives 2^24 / 4 = 4194304, a quarter of the range, and entry 2 of 2 gives 3 * 2^24
  // / 4 = 12582912, three quarters. Entries count from 1, as DrawIndex gives them.
  return static_cast<std::uint32_t>((2 * entry - 1) * kRange / (2 * count));
}

// DEF_SIGN «--»; SIGN_01 «S1»; SIGN_02 «S2a» «S2b»; BOARD_01 with entries
// «01FOO» «F1» and «02FOO» «F2»; LINE_01 «BAR»; capacity 20.
ConfigBlock StandardBlock() {
  // Rows, sections, entries and slots are used from 1. That is why each signature starts with an
  // empty string: the pass writes slots from 1 on and skips the empty ones.
  ConfigBlock block(20);
  block.PlaceholderLine = "--";
  block.SignTable[1] = {"", "S1", "", ""};
  block.SignTable[2] = {"", "S2a", "S2b", ""};
  // The bound of the draw for a general signature. It is 2, like last_entry of the board below, so
  // one placed draw picks the same position in either list.
  block.LastSign = 2;
  block.BoardTable.name[1] = "FOO";
  block.BoardTable.last_entry[1] = 2;
  block.BoardTable.entries[1][1] = {"", "F1", "", ""};
  block.BoardTable.entries[1][2] = {"", "F2", "", ""};
  block.LastBoard = 1;
  block.LineList[1] = "BAR";
  block.LastLine = 1;
  return block;
}

struct PassResult {
  std::string output;
  std::uint32_t state;
  std::int64_t replaced = 0;
  int code = 0;  // of the failure that stopped the pass, 0 for none
  int line = 0;  // the input's line number when the pass ended
  std::vector<std::size_t> write_sizes;  // each write to the output, in order
};

// Where the output fails: a write that would bring it past `limit` bytes
// fails with a disk fault, which keeps what fitted.
struct OutputFault {
  std::size_t limit = std::string::npos;
};

// What a listener hears: every line read, and the bodies opened and
// closed, as "<line>", "[" and "]".
class HeardLines final : public ProcessObserver {
 public:
  void MessageLineRead(std::string_view line) override { heard.emplace_back(line); }
  void BodyStarted(const TextLine&) override { heard.emplace_back("["); }
  void BodyEnded() override { heard.emplace_back("]"); }
  std::vector<std::string> heard;
};

// The pass over `input`, as a run takes it, or with `observer` listening
// (--check and the diagnosis of a failure).
PassResult RunPass(const std::string& input, const ConfigBlock& block, std::uint32_t start,
                   ProcessObserver* observer = nullptr, OutputFault fault = {}) {
  MemoryHost host;
  host.Put("MAIL.TXT", input);
  host.write_limit = fault.limit;
  host.write_failure = err::kDeviceIo;  // a disk fault, which leaves what was written
  LineFiles files(host);
  files.OpenInput("MAIL.TXT", kInputChannel);
  files.OpenOutput("MAIL.tmp", kOutputChannel);
  RandomSource random(start);
  PassResult result;
  try {
    result.replaced =
        observer ? Process(files, block, random, *observer) : Process(files, block, random);
  } catch (const FatalError& error) {
    result.code = error.code();
  }
  result.line = files.LineNumber(kInputChannel);
  if (result.code == 0) {
    files.CloseAll();
  } else {
    files.CloseAllQuietly();  // as a run does after a failure
  }
  result.output = host.Written("MAIL.tmp");
  result.state = random.state();
  result.write_sizes = host.write_sizes;
  return result;
}

// A listener changes nothing of what the pass writes and draws, nor of
// where a failure leaves it: a run walks the lines that a listener hears
// one by one.
PassResult RunBothWays(const std::string& input, const ConfigBlock& block, std::uint32_t start,
                       OutputFault fault = {}) {
  const PassResult run = RunPass(input, block, start, nullptr, fault);
  HeardLines observer;
  const PassResult heard = RunPass(input, block, start, &observer, fault);
  EXPECT_EQ(heard.output, run.output);
  EXPECT_EQ(heard.state, run.state);
  EXPECT_EQ(heard.replaced, run.replaced);
  EXPECT_EQ(heard.code, run.code);
  EXPECT_EQ(heard.line, run.line);
  EXPECT_EQ(heard.write_sizes, run.write_sizes);
  return run;
}

// The draw that chooses a signature, placed so that it picks `entry` of
// `count`. draw 0: no draw is placed.
struct Pick {
  // Counted from 1 over the whole run. For a header, a placeholder and "/ES" the header's line is
  // draw 1, the placeholder's line draw 2, the choice draw 3 and "/ES" draw 4, hence the many
  // picks at draw 3.
  int draw = 0;
  int entry = 1;
  // Must equal the count the pass gives to DrawIndex, the board's last_entry or LastSign;
  // otherwise the state lies in the middle of some other share.
  int count = 1;
};

struct PassCase {
  std::string name;
  std::string input;  // bytes of the message file
  std::vector<std::string> output;
  int draws;  // one per line read, one per placeholder
  Pick pick = {};
  // Changes a fresh StandardBlock() for this case alone. It is a plain function pointer, so a
  // lambda given here cannot capture anything.
  void (*adjust)(ConfigBlock&) = nullptr;
};

// StandardBlock() as korva.cfg, for whole runs of the same message files.
const std::string kStandardConfig =
    CrLf({"MAIL", "DEF_SIGN", "--", "SIGN_01", "S1", "SIGN_END", "SIGN_02", "S2a", "S2b",
          "SIGN_END", "BOARD_01", "01FOO", "F1", "END", "02FOO", "F2", "END", "BOARD_END",
          "LINE_01", "BAR", "LINE_END", "END"});

// korva98 --check and --dry-run agree with a run on the message file.
void ExpectWholeRunsAgree(const std::string& input) {
  AgreementCase run = {.config = kStandardConfig, .messages = input};
  EXPECT_EQ(RunDisagreements(run), std::vector<std::string>{});
}

// Without a placed draw the start does not matter to the output, so a fixed one serves; the final
// state is still checked against it.
std::uint32_t StartOf(const Pick& pick) {
  return pick.draw == 0 ? 4660 : StartFor(pick.draw, MiddleOf(pick.entry, pick.count));
}

void RunCases(const std::vector<PassCase>& cases) {
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigBlock block = StandardBlock();
    if (c.adjust) c.adjust(block);
    const std::uint32_t start = StartOf(c.pick);
    PassResult result = RunBothWays(c.input, block, start);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.output, CrLf(c.output));
    // A missing or extra draw anywhere shows here, even where it does not
    // change the choice.
    EXPECT_EQ(result.state, StateAfter(start, c.draws));
    ExpectWholeRunsAgree(c.input);
  }
}

// «／ＥＳ»
const std::string kFullWidthEnd = "\x81\x5E\x82\x64\x82\x72";

// With two board entries and two general rows, the pick {3, 2, 2} tells the two lists apart: it
// gives F2 when the destination was found as a board and S2a, S2b when it was not. A field read
// from the wrong place therefore shows in the output.
TEST(ProcessTest, ChoosesBoardOrGeneralSignatures) {
  RunCases({
      {"one message, first board entry", CrLf({"DW;FOO;Hello", "--", "/ES"}),
       {"DW;FOO;Hello", "F1", "/ES"}, 4, {3, 1, 2}},
      {"one message, second board entry", CrLf({"DW;FOO;Hello", "--", "/ES"}),
       {"DW;FOO;Hello", "F2", "/ES"}, 4, {3, 2, 2}},
      {"destination upper-cased, body text kept", CrLf({"DW;foo;Title", "hello", "--", "/ES"}),
       {"DW;foo;Title", "hello", "F2", "/ES"}, 5, {4, 2, 2}},
      {"general signature of one line", CrLf({"DW;other;x", "--", "/ES"}),
       {"DW;other;x", "S1", "/ES"}, 4, {3, 1, 2}},
      {"general signature of two lines", CrLf({"DW;other;x", "--", "/ES"}),
       {"DW;other;x", "S2a", "S2b", "/ES"}, 4, {3, 2, 2}},
      {"DR takes field 2", CrLf({"DR;FOO;x", "--", "/ES"}), {"DR;FOO;x", "F2", "/ES"}, 4,
       {3, 2, 2}},
      {"DJ takes field 4", CrLf({"DJ;a;b;FOO", "--", "/ES"}), {"DJ;a;b;FOO", "F2", "/ES"}, 4,
       {3, 2, 2}},
      {"DJ ignores field 2", CrLf({"DJ;FOO;b;other", "--", "/ES"}),
       {"DJ;FOO;b;other", "S2a", "S2b", "/ES"}, 4, {3, 2, 2}},
      {"DJ with 15 fields", CrLf({"DJ;a;b;FOO;5;6;7;8;9;10;11;12;13;14;15", "--", "/ES"}),
       {"DJ;a;b;FOO;5;6;7;8;9;10;11;12;13;14;15", "F2", "/ES"}, 4, {3, 2, 2}},
      {"DM without a _mail_ board", CrLf({"DM;someone", "--", "/ES"}),
       {"DM;someone", "S2a", "S2b", "/ES"}, 4, {3, 2, 2}},
      {"DM served by a board named _MAIL_", CrLf({"DM;someone", "--", "/ES"}),
       {"DM;someone", "M2", "/ES"}, 4, {3, 2, 2},
       [](ConfigBlock& b) {
         b.BoardTable.name[2] = "_MAIL_";
         b.BoardTable.last_entry[2] = 2;
         b.BoardTable.entries[2][1] = {"", "M1", "", ""};
         b.BoardTable.entries[2][2] = {"", "M2", "", ""};
         // The destination index takes in sections only up to LastBoard. Left at 1, section 2
         // would not be found and the message would get S2a and S2b, as in the case before.
         b.LastBoard = 2;
       }},
      {"board names compared ignoring case", CrLf({"DR;Foo;x", "--", "/ES"}),
       {"DR;Foo;x", "F2", "/ES"}, 4, {3, 2, 2},
       [](ConfigBlock& b) { b.BoardTable.name[1] = "foo"; }},
      {"board entry drawn up to the section's last entry", CrLf({"DW;FOO;x", "--", "/ES"}),
       {"DW;FOO;x", "F3a", "F3b", "F3c", "/ES"}, 4, {3, 3, 3},
       [](ConfigBlock& b) {
         // The pick lies at 5/6 of the range. Times 3 that is 2.5, the third share; with the old
         // bound of 2 it would be 1.67 and give F2.
         b.BoardTable.last_entry[1] = 3;
         b.BoardTable.entries[1][3] = {"", "F3a", "F3b", "F3c"};
       }},
      {"general row drawn up to LastSign, not the capacity", CrLf({"DW;other;x", "--", "/ES"}),
       {"DW;other;x", "S3", "/ES"}, 4, {3, 3, 3},
       [](ConfigBlock& b) {
         // Fills every row up to the capacity, so that a draw over the wrong count shows: 5/6
         // times LastSign 3 falls in row 3, but times 20 it would be 16.67 and give S17.
         for (int row = 3; row <= 20; ++row) {
           b.SignTable[row] = {"", "S" + std::to_string(row), "", ""};
         }
         b.LastSign = 3;
       }},
      // A destination with bytes above 0x7F is upper-cased as a whole:
      // full-width letters too, a half-width kana as it is.
      {"a full-width board name compared ignoring case",
       CrLf({"DW;\x82\x86\x82\x8F\x82\x8F;x", "--", "/ES"}),
       {"DW;\x82\x86\x82\x8F\x82\x8F;x", "F2", "/ES"}, 4, {3, 2, 2},
       [](ConfigBlock& b) { b.BoardTable.name[1] = "\x82\x65\x82\x6E\x82\x6E"; }},
      {"a half-width kana board name", CrLf({"DR;\xB1x;y", "--", "/ES"}),
       {"DR;\xB1x;y", "F2", "/ES"}, 4, {3, 2, 2},
       [](ConfigBlock& b) { b.BoardTable.name[1] = "\xB1X"; }},
      {"a board section beyond LastBoard is not found", CrLf({"DW;other;x", "--", "/ES"}),
       {"DW;other;x", "S2a", "S2b", "/ES"}, 4, {3, 2, 2},
       [](ConfigBlock& b) {
         // LastBoard stays 1, so this section is left out of the index although its name matches.
         // Its entry 2 is filled because the pick would choose it if the section were found,
         // giving O2.
         b.BoardTable.name[2] = "OTHER";
         b.BoardTable.last_entry[2] = 2;
         b.BoardTable.entries[2][2] = {"", "O2", "", ""};
       }},
  });
}

TEST(ProcessTest, ExcludedDestinationsPassUnchanged) {
  // Where nothing is replaced the draws equal the lines read, 3 for a message of three lines. So
  // the count also proves that no signature was drawn and then discarded.
  RunCases({
      {"excluded, ignoring case", CrLf({"DW;bar;x", "--", "/ES"}), {"DW;bar;x", "--", "/ES"}, 3},
      {"a part of the name does not exclude", CrLf({"DW;ba;x", "--", "/ES"}),
       {"DW;ba;x", "S1", "/ES"}, 4, {3, 1, 2}},
      {"a longer name is not excluded", CrLf({"DW;BARX;x", "--", "/ES"}),
       {"DW;BARX;x", "S1", "/ES"}, 4, {3, 1, 2}},
      {"a LINE_ name in lower case excludes", CrLf({"DW;Bar;x", "--", "/ES"}),
       {"DW;Bar;x", "--", "/ES"}, 3, {}, [](ConfigBlock& b) { b.LineList[1] = "bar"; }},
      {"DM excluded by a _mail_ line", CrLf({"DM;someone", "--", "/ES"}),
       {"DM;someone", "--", "/ES"}, 3, {}, [](ConfigBlock& b) { b.LineList[1] = "_mail_"; }},
      {"a Shift-JIS name excludes", CrLf({"DJ;a;b;\x8E\x47\x82\x81;c", "--", "/ES"}),
       {"DJ;a;b;\x8E\x47\x82\x81;c", "--", "/ES"}, 3, {},
       [](ConfigBlock& b) { b.LineList[1] = "\x8E\x47\x82\x60"; }},
      {"a LINE_ slot beyond LastLine does not exclude", CrLf({"DW;other;x", "--", "/ES"}),
       {"DW;other;x", "S1", "/ES"}, 4, {3, 1, 2}, [](ConfigBlock& b) { b.LineList[2] = "OTHER"; }},
      // Outside a body every line is tested as a header again.
      {"a header in an excluded message's body starts a body",
       CrLf({"DW;bar;x", "--", "DW;FOO;x", "--", "/ES"}),
       {"DW;bar;x", "--", "DW;FOO;x", "F2", "/ES"}, 6, {5, 2, 2}},
  });
}

TEST(ProcessTest, FindsHeadersAndBodyEnds) {
  // Lines such as "/E5", "-ES" and a slash before a double-byte character are three bytes long,
  // like "/ES", so they pass the length filter of the walk and must be told apart by their bytes.
  // The one-byte line "D" tests that the CR after it is not taken for a header's second letter.
  RunCases({
      {"lower-case kind and end", CrLf({"dw;foo;x", "--", "/es", "--"}),
       {"dw;foo;x", "F2", "/es", "--"}, 5, {3, 2, 2}},
      {"placeholders outside bodies", CrLf({"--", "DW;FOO;x", "/ES", "--"}),
       {"--", "DW;FOO;x", "/ES", "--"}, 4},
      {"only the exact placeholder is replaced", CrLf({"DW;FOO;x", "--x", " --", "-- ", "", "/ES"}),
       {"DW;FOO;x", "--x", " --", "-- ", "", "/ES"}, 6},
      {"a header inside a body is an ordinary line",
       CrLf({"DW;other;x", "DW;foo;y", "--", "/ES"}),
       {"DW;other;x", "DW;foo;y", "S2a", "S2b", "/ES"}, 5, {4, 2, 2}},
      {"headers without a destination",
       CrLf({"DW", "--", "/ES", "DWFOO", "--", "/ES", "DW;;FOO", "--", "/ES", "DJ;a;FOO", "--",
             "/ES"}),
       {"DW", "--", "/ES", "DWFOO", "--", "/ES", "DW;;FOO", "--", "/ES", "DJ;a;FOO", "--", "/ES"},
       12},
      {"no destination carries over to the next line",
       CrLf({"DW;FOO;x", "/ES", "plain", "--", "/ES"}),
       {"DW;FOO;x", "/ES", "plain", "--", "/ES"}, 5},
      {"no field carries over to the next header", CrLf({"DW;FOO;x", "/ES", "DW;;y", "--", "/ES"}),
       {"DW;FOO;x", "/ES", "DW;;y", "--", "/ES"}, 5},
      {"/ES with a blank or in full width goes on",
       CrLf({"DW;FOO;x", "/ES ", kFullWidthEnd, "--", "/ES"}),
       {"DW;FOO;x", "/ES ", kFullWidthEnd, "F2", "/ES"}, 6, {5, 2, 2}},
      {"kinds and ends in mixed case; lines that only look like them",
       CrLf({"Dr;foo;x", "--", "/Es", "dM;x", "/E5", "-ES", "/\x82\x65", "/eS", "Dx;foo;y", "D", "--"}),
       {"Dr;foo;x", "F2", "/Es", "dM;x", "/E5", "-ES", "/\x82\x65", "/eS", "Dx;foo;y", "D", "--"}, 12,
       {3, 2, 2}},
      // A lead byte takes the ";" after it as its second byte.
      {"a ; inside a double-byte character before field 2",
       CrLf({"DW\x83;FOO;x", "--", "/ES"}), {"DW\x83;FOO;x", "S2a", "S2b", "/ES"}, 4, {3, 2, 2}},
      {"a ; inside a double-byte character before field 4",
       CrLf({"DJ;a;\x83;b;FOO;t", "--", "/ES"}), {"DJ;a;\x83;b;FOO;t", "F2", "/ES"}, 4, {3, 2, 2}},
      {"a ; inside a double-byte character after field 2",
       CrLf({"DW;FOO;\x83;x", "--", "/ES"}), {"DW;FOO;\x83;x", "F2", "/ES"}, 4, {3, 2, 2}},
      {"a placeholder as long as /ES",
       CrLf({"DW;FOO;x", "--", "-=-", "abc", "/ES"}), {"DW;FOO;x", "--", "F2", "abc", "/ES"}, 6, {4, 2, 2},
       [](ConfigBlock& block) { block.PlaceholderLine = "-=-"; }},
      {"a last line that is a header", CrLf({"note", "DW;FOO;x"}), {"note", "DW;FOO;x"}, 2},
      {"a last header without a line end", "note\r\nDW;FOO;x", {"note", "DW;FOO;x"}, 2},
  });
}

// Headers of every kind in either case, their destination ending on
// each side of the field scan's half and whole first step (bytes 15 to 17
// and 31 to 33 of the line), at the line's end or before more, named in
// either case with names of 1, 8, 9, 16 and 17 bytes (one word of the
// lookup, two, and past them): each opens its body as the rules say, in
// a run and for a listener alike.
TEST(ProcessTest, HeadersOfEveryKindWithTheirDestinationAnywhere) {
  const std::string letters = "QRSTUVWXYZABCDEFG";
  const std::string kinds[] = {"DW", "dw", "Dw", "dW", "DR", "dr", "Dr", "dR",
                               "DJ", "dj", "Dj", "dJ", "DM", "dm", "Dm", "dM"};
  for (const std::size_t length : {1u, 8u, 9u, 16u, 17u}) {
    SCOPED_TRACE(length);
    ConfigBlock block = StandardBlock();
    const std::string name = letters.substr(0, length);
    block.BoardTable.name[1] = name;
    block.BoardTable.last_entry[1] = 1;  // a board's placeholder gets F1
    block.LastSign = 1;                  // any other gets S1
    std::vector<std::string> input;
    std::vector<std::string> output;
    const auto message = [&](const std::string& header, const std::string& signature) {
      input.insert(input.end(), {header, "--", "/ES"});
      output.insert(output.end(), {header, signature, "/ES"});
    };
    for (const std::string& kind : kinds) {
      const bool mail = kind[1] == 'M' || kind[1] == 'm';
      // Fields before the destination: the kind (and field 1 goes on), or
      // for DJ the kind, "a" and field 3.
      const std::string before = kind[1] == 'J' || kind[1] == 'j' ? kind + ";a;" : kind;
      for (std::size_t end = 15; end <= 33; end += end == 17 ? 14 : 1) {
        if (before.size() + 1 + length > end) continue;
        const std::string header = before + std::string(end - before.size() - 1 - length, 'p') + ";";
        for (const std::string& after : {std::string(), std::string(";x"), ";x;" + letters}) {
          std::string lower = name;
          for (char& c : lower) c = static_cast<char>(c | 0x20);
          message(header + name + after, mail ? "S1" : "F1");
          message(header + lower + after, mail ? "S1" : "F1");
          // Not the name: one byte more, one byte less (none: no
          // destination), an excluded one.
          message(header + name + "Z" + after, "S1");
          message(header + name.substr(1) + after, mail || length > 1 ? "S1" : "--");
          message(header + "bar" + after, mail ? "S1" : "--");
        }
      }
    }
    const std::uint32_t start = 4660;
    const PassResult result = RunBothWays(CrLf(input), block, start);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.output, CrLf(output));
    const auto placeholders = static_cast<int>(result.replaced);
    EXPECT_EQ(placeholders, static_cast<int>(std::count(output.begin(), output.end(), "F1") +
                                             std::count(output.begin(), output.end(), "S1")));
    EXPECT_EQ(result.state, StateAfter(start, static_cast<int>(input.size()) + placeholders));
  }
}

// A body of many buffers' worth, with placeholders all along it and lines
// of every length around those of the placeholder and "/ES".
TEST(ProcessTest, LongBodiesAcrossBuffers) {
  std::vector<std::string> input = {"DW;FOO;x"};
  std::vector<std::string> output = {"DW;FOO;x"};
  int placeholders = 0;
  for (int i = 0; i < 120000; ++i) {
    if (i % 97 == 5) {
      input.push_back("--");
      output.push_back("F1");
      ++placeholders;
      continue;
    }
    std::string line(static_cast<std::size_t>(i % 7), static_cast<char>('a' + i % 26));
    if (i % 1001 == 0) line = std::string(3000 + i % 13, 'z');
    input.push_back(line);
    output.push_back(line);
  }
  input.push_back("/ES");
  output.push_back("/ES");
  ASSERT_GT(CrLf(input).size(), 2 * LineFiles::kBufferSize);
  ConfigBlock block = StandardBlock();
  block.BoardTable.last_entry[1] = 1;  // every placeholder gets F1
  const std::uint32_t start = 4660;
  PassResult result = RunBothWays(CrLf(input), block, start);
  EXPECT_EQ(result.output, CrLf(output));
  EXPECT_EQ(result.state, StateAfter(start, static_cast<int>(input.size()) + placeholders));
}

// A body whose placeholders are put where their signatures land at chosen
// bytes of the output, and lines at chosen bytes of the input, with the
// output it should give. Every placeholder gets the board entry F1 of
// StandardBlock(), here three lines of 40 bytes: 126 bytes with their
// CR LF, in two steps of 64.
class PlacedBody {
 public:
  static inline const SignatureLines kSignature = {"", std::string(40, 'A'), std::string(40, 'B'),
                                                   std::string(40, 'C')};
  static inline const std::string kSignatureBytes =
      CrLf({std::string(40, 'A'), std::string(40, 'B'), std::string(40, 'C')});

  PlacedBody() { Line("DW;FOO;x"); }

  // Lines of the body, copied as they are, up to byte `at` of the input.
  void FillInputTo(std::size_t at) { Fill(at - input.size()); }
  // The same up to byte `at` of the output.
  void FillOutputTo(std::size_t at) { Fill(at - output.size()); }
  void Line(const std::string& line) {
    input += line + "\r\n";
    output += line + "\r\n";
    ++lines;
  }
  void Placeholder() {
    input += "--\r\n";
    output += kSignatureBytes;
    ++lines;
    ++placeholders;
  }
  // Placeholders all along the output, `apart` bytes of lines before
  // each, up to byte `at` at most, so that the output buffer holds lines
  // when the body gets there.
  void PlaceholdersTo(std::size_t at, std::size_t apart) {
    while (output.size() + apart + kSignatureBytes.size() <= at) {
      FillOutputTo(output.size() + apart);
      Placeholder();
    }
  }
  std::string Ended() const { return input + "/ES\r\n"; }
  std::string EndedOutput() const { return output + "/ES\r\n"; }

  std::string input;
  std::string output;
  int lines = 0;  // of the input
  int placeholders = 0;

 private:
  // `bytes` of lines that are neither a placeholder nor "/ES": lines of
  // 40 bytes with their CR LF, the last one longer to end there. At
  // least 200 bytes.
  void Fill(std::size_t bytes) {
    for (; bytes > 200; bytes -= 40) Line(std::string(38, 'k'));
    Line(std::string(bytes - 2, 'm'));
  }
};

ConfigBlock PlacedBlock() {
  ConfigBlock block = StandardBlock();
  block.BoardTable.last_entry[1] = 1;  // every placeholder gets F1
  block.BoardTable.entries[1][1] = PlacedBody::kSignature;
  return block;
}

// A placeholder where a buffer of the input ends or begins, or right after
// another, and a signature that ends where the output buffer ends, just
// before or just after, or whose last step does: each writes what the
// listener's pass, which reads every line, writes, in the same writes,
// and draws as much.
TEST(ProcessTest, PlaceholdersAtTheEdgesOfTheBuffers) {
  constexpr std::size_t kIn = LineFiles::kBufferSize;
  constexpr std::size_t kOut = LineWriter::kBufferSize;
  const std::size_t signature = PlacedBody::kSignatureBytes.size();
  const std::size_t steps = 128;  // the signature padded to whole steps
  struct Case {
    std::string name;
    void (*place)(PlacedBody& body);
  };
  const std::vector<Case> cases = {
      {"a placeholder first in the file's body", [](PlacedBody& body) { body.Placeholder(); }},
      {"two placeholders in a row", [](PlacedBody& body) {
         body.FillInputTo(1000);
         body.Placeholder();
         body.Placeholder();
       }},
      {"a placeholder first in a buffer", [](PlacedBody& body) {
         body.FillInputTo(kIn);
         body.Placeholder();
       }},
      {"a placeholder after the first line of a buffer", [](PlacedBody& body) {
         body.FillInputTo(kIn);
         body.Line("first");
         body.Placeholder();
       }},
      {"two placeholders in a row first in a buffer", [](PlacedBody& body) {
         body.FillInputTo(kIn);
         body.Placeholder();
         body.Placeholder();
       }},
      {"a placeholder the last whole line of a buffer", [](PlacedBody& body) {
         body.FillInputTo(kIn - 4);
         body.Placeholder();
       }},
      {"two placeholders in a row that end a buffer", [](PlacedBody& body) {
         body.FillInputTo(kIn - 8);
         body.Placeholder();
         body.Placeholder();
       }},
      {"a placeholder whose CR LF a buffer's end splits", [](PlacedBody& body) {
         body.FillInputTo(kIn - 3);
         body.Placeholder();
       }},
      {"a signature that ends a byte before the output buffer's end", [](PlacedBody& body) {
         body.PlaceholdersTo(kOut - 30000, 20000);
         body.FillOutputTo(kOut - 1 - PlacedBody::kSignatureBytes.size());
         body.Placeholder();
       }},
      {"a signature that fills the output buffer to its last byte", [](PlacedBody& body) {
         body.PlaceholdersTo(kOut - 30000, 20000);
         body.FillOutputTo(kOut - PlacedBody::kSignatureBytes.size());
         body.Placeholder();
       }},
      {"a signature that overflows the output buffer by a byte", [](PlacedBody& body) {
         body.PlaceholdersTo(kOut - 30000, 20000);
         body.FillOutputTo(kOut + 1 - PlacedBody::kSignatureBytes.size());
         body.Placeholder();
       }},
      {"a signature whose steps end a byte before the output buffer's end",
       [](PlacedBody& body) {
         body.PlaceholdersTo(kOut - 30000, 20000);
         body.FillOutputTo(kOut - 1 - 128);
         body.Placeholder();
       }},
      {"a signature whose steps end where the output buffer ends", [](PlacedBody& body) {
         body.PlaceholdersTo(kOut - 30000, 20000);
         body.FillOutputTo(kOut - 128);
         body.Placeholder();
       }},
      {"lines kept that fill the output buffer at a placeholder", [](PlacedBody& body) {
         body.PlaceholdersTo(kOut - 30000, 20000);
         body.FillOutputTo(kOut + 10);
         body.Placeholder();
       }},
      {"two placeholders in a row where the output buffer ends", [](PlacedBody& body) {
         body.PlaceholdersTo(kOut - 30000, 20000);
         body.FillOutputTo(kOut - PlacedBody::kSignatureBytes.size() - 10);
         body.Placeholder();
         body.Placeholder();
       }},
  };
  ASSERT_EQ(signature, 126u);
  ASSERT_LT(signature, steps);
  const ConfigBlock block = PlacedBlock();
  const std::uint32_t start = 4660;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlacedBody body;
    c.place(body);
    body.Line("after");
    const PassResult result = RunBothWays(body.Ended(), block, start);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.output, body.EndedOutput());
    EXPECT_EQ(result.replaced, body.placeholders);
    EXPECT_EQ(result.state, StateAfter(start, body.lines + 1 + body.placeholders));
  }
}

// A write that fails at a placeholder, as the signature or the lines kept
// before it fill the output buffer, stops the pass there as it stops the
// listener's: with what fitted written, and the placeholder's line the
// line read last.
TEST(ProcessTest, AWriteFailingAtAPlaceholder) {
  constexpr std::size_t kOut = LineWriter::kBufferSize;
  struct Case {
    std::string name;
    std::size_t output_at;  // where the last placeholder's signature starts
  };
  const std::vector<Case> cases = {
      {"the signature fills the buffer to its last byte", kOut - 126},
      {"the signature overflows the buffer", kOut - 60},
      {"the lines kept fill the buffer", kOut + 10},
  };
  const ConfigBlock block = PlacedBlock();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlacedBody body;
    body.PlaceholdersTo(c.output_at - 30000, 20000);
    body.FillOutputTo(c.output_at);
    body.Placeholder();
    const int placeholder_line = body.lines;
    body.Line("after");
    const PassResult result = RunBothWays(body.Ended(), block, 4660, OutputFault{1000});
    EXPECT_EQ(result.code, err::kDeviceIo);
    EXPECT_EQ(result.line, placeholder_line);
    EXPECT_EQ(result.output, body.output.substr(0, 1000));
  }
}

// A body line is compared in full once its length matches that of the
// placeholder modulo 64: a placeholder of any length is replaced, and a
// line 64 bytes longer or shorter of the same bytes is not. 67 is 3
// modulo 64, as "/ES" is.
TEST(ProcessTest, PlaceholdersOfEveryLengthAgainstLinesOfTheSameLengthModulo64) {
  for (std::size_t length : {63u, 64u, 65u, 67u}) {
    SCOPED_TRACE(length);
    ConfigBlock block = StandardBlock();
    block.PlaceholderLine = std::string(length, 'p');
    block.BoardTable.last_entry[1] = 1;  // every placeholder gets F1
    const std::string longer(length + 64, 'p');
    const std::string shorter(length >= 64 ? length - 64 : 0, 'p');
    const std::string twice(length + 128, 'p');
    const std::vector<std::string> input = {"DW;FOO;x", block.PlaceholderLine, longer, shorter,
                                            twice, block.PlaceholderLine, "/ES",
                                            block.PlaceholderLine};
    const std::vector<std::string> output = {"DW;FOO;x", "F1", longer, shorter, twice, "F1", "/ES",
                                             block.PlaceholderLine};
    const std::uint32_t start = 4660;
    PassResult result = RunBothWays(CrLf(input), block, start);
    EXPECT_EQ(result.output, CrLf(output));
    EXPECT_EQ(result.replaced, 2);
    EXPECT_EQ(result.state, StateAfter(start, static_cast<int>(input.size()) + 2));
  }
}

// The listener hears every line read, and a body from its first line to
// its "/ES"; a header that is the file's last line opens no body it hears
// of, and the end of the file is looked for where a run looks for it.
TEST(ProcessTest, TheListenerHearsTheLinesAndBodiesTheRunTakes) {
  struct Case {
    std::string name;
    std::string input;
    std::vector<std::string> heard;
    int code = 0;
  };
  const std::vector<Case> cases = {
      {"a body", CrLf({"DW;FOO;x", "--", "a", "/ES", "b"}),
       {"DW;FOO;x", "[", "--", "a", "/ES", "]", "b"}},
      {"DM, and an empty field opens none", CrLf({"DM", "--", "/ES", "DW;;x", "--"}),
       {"DM", "[", "--", "/ES", "]", "DW;;x", "--"}},
      {"an excluded destination", CrLf({"DW;BAR;x", "--", "/ES"}), {"DW;BAR;x", "--", "/ES"}},
      {"a header last", CrLf({"a", "DW;FOO;x"}), {"a", "DW;FOO;x"}},
      {"a header last without CR LF", "a\r\nDW;FOO;x", {"a", "DW;FOO;x"}},
      {"a body cut off", CrLf({"DW;FOO;x", "a"}), {"DW;FOO;x", "[", "a"}, err::kInputPastEnd},
      {"0x1A right after a header", "DW;FOO;x\r\n\x1A--\r\n", {"DW;FOO;x"}},
      {"an empty file", "", {}, err::kInputPastEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunBothWays(c.input, StandardBlock(), 4660);
    HeardLines observer;
    EXPECT_EQ(RunPass(c.input, StandardBlock(), 4660, &observer).code, c.code);
    EXPECT_EQ(observer.heard, c.heard);
    ExpectWholeRunsAgree(c.input);
  }
}

TEST(ProcessTest, FollowsTheLineRulesOfTheMessageFile) {
  // Whatever ends a line in the input, the expected output ends it with CR LF. A file that stops
  // right after a header ends the pass normally, with one draw for the header and none for a body
  // line.
  RunCases({
      {"0x1A ends the file", "DW;FOO;x\r\n--\r\n/ES\r\n\x1A" "DW;FOO;y\r\n--\r\n",
       {"DW;FOO;x", "F2", "/ES"}, 4, {3, 2, 2}},
      {"0x1A right after a header", "DW;FOO;x\r\n\x1A--\r\n/ES\r\n", {"DW;FOO;x"}, 1},
      {"bare CR and a last line without terminator", "DW;FOO;x\r--\r/ES\rlast",
       {"DW;FOO;x", "F2", "/ES", "last"}, 5, {3, 2, 2}},
      {"an LF alone is part of the line", "DW;FOO;x\r\n--\nx\r\n/ES\r\n",
       {"DW;FOO;x", "--\nx", "/ES"}, 3},
  });
}

TEST(ProcessTest, WritesOnlyTheLinesASignatureHas) {
  RunCases({
      // DEF_SIGN missing: the placeholder is "", and so is every empty line.
      {"no placeholder line", CrLf({"", "DW;other;x", "", "--", "/ES"}),
       {"", "DW;other;x", "S1", "--", "/ES"}, 6, {4, 1, 2},
       [](ConfigBlock& b) { b.PlaceholderLine.clear(); }},
      {"empty slots are skipped", CrLf({"DW;other;x", "--", "/ES"}),
       {"DW;other;x", "A", "B", "/ES"}, 4, {3, 2, 2},
       [](ConfigBlock& b) { b.SignTable[2] = {"", "A", "", "B"}; }},
      {"a drawn entry never filled writes nothing", CrLf({"DW;FOO;x", "--", "/ES"}),
       {"DW;FOO;x", "/ES"}, 4, {3, 3, 3}, [](ConfigBlock& b) { b.BoardTable.last_entry[1] = 3; }},
      // DrawIndex(0) still draws, and gives row 1, which is empty.
      {"LastSign 0 writes nothing", CrLf({"DW;other;x", "--", "/ES"}), {"DW;other;x", "/ES"}, 4, {},
       [](ConfigBlock& b) {
         // Capacity 20 plus the unused row 0. Row 1 has to exist here, so that the case tests an
         // empty row and not one beyond the table.
         b.SignTable.assign(21, SignatureLines{});
         b.LastSign = 0;
       }},
      // Capacity 0: SignTable has row 0 only, so row 1 is beyond it.
      {"a row beyond SignTable writes nothing", CrLf({"DW;other;x", "--", "/ES"}),
       {"DW;other;x", "/ES"}, 4, {},
       [](ConfigBlock& b) {
         b.SignTable.assign(1, SignatureLines{});
         b.LastSign = 0;
       }},
  });
}

TEST(ProcessTest, EachPlaceholderDrawsAnew) {
  // From state 1 the draws leave 12640960, 8124035, 4294458 (draw 3:
  // 0.256 x 2 gives row 1), 3961109, 14212996 (draw 5: 0.847 x 2 gives
  // row 2) and 790583.
  PassResult result = RunPass(CrLf({"DW;other;x", "--", "--", "/ES"}), StandardBlock(), 1);
  EXPECT_EQ(result.output, CrLf({"DW;other;x", "S1", "S2a", "S2b", "/ES"}));
  EXPECT_EQ(result.state, 790583u);
}

// A file that runs out where a line must follow: what has been written by then, and the draws
// made, including the one before the read that fails.
struct CutOffCase {
  std::string name;
  std::string input;
  std::vector<std::string> written;
  int draws;
};

TEST(ProcessTest, AFileEndingInsideABodyFails) {
  const std::vector<CutOffCase> cases = {
      {"no /ES", CrLf({"DW;FOO;x", "hello", "--x"}), {"DW;FOO;x", "hello", "--x"}, 4},
      {"last body line without terminator", "DW;FOO;x\r\nhello", {"DW;FOO;x", "hello"}, 3},
      {"0x1A before /ES", "DW;FOO;x\r\nhello\r\n\x1A/ES\r\n", {"DW;FOO;x", "hello"}, 3},
      {"empty file", "", {}, 1},
      {"only 0x1A", "\x1A", {}, 1},
  };
  for (const CutOffCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunBothWays(c.input, StandardBlock(), 4660).code, err::kInputPastEnd);
    MemoryHost host;
    host.Put("MAIL.TXT", c.input);
    LineFiles files(host);
    files.OpenInput("MAIL.TXT", kInputChannel);
    files.OpenOutput("MAIL.tmp", kOutputChannel);
    RandomSource random(4660);
    try {
      Process(files, StandardBlock(), random);
      ADD_FAILURE() << "no failure";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.code(), err::kInputPastEnd);
      EXPECT_EQ(ModuleName(error.where()), "KORVA98 ");
    }
    EXPECT_EQ(random.state(), StateAfter(4660, c.draws));
    files.CloseAll();
    EXPECT_EQ(host.Bytes("MAIL.tmp"), CrLf(c.written));
    EXPECT_EQ(host.Bytes("MAIL.TXT"), c.input);
    ExpectWholeRunsAgree(c.input);
  }
}

}  // namespace
}  // namespace korva
