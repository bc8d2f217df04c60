#include "lines/line_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/memory_host.h"
#include "tests/test_support.h"
#include "text/fatal_error.h"

namespace korva {
namespace {

// Line files over a memory host of their own, what the tests here start
// from: `auto& [host, files] = fixture;` names the two.
struct MemoryFiles {
  MemoryFiles() = default;
  // IN.TXT holding `input`, opened on the input channel.
  explicit MemoryFiles(const std::string& input) {
    host.Put("IN.TXT", input);
    files.OpenInput("IN.TXT", kInputChannel);
  }

  MemoryHost host;
  LineFiles files{host};
};

struct ReadCase {
  std::string name;
  std::string bytes;
  std::vector<std::string> lines;
};

// Reads every line of `bytes` the way the passes do: until AtEnd.
std::vector<std::string> ReadAll(const std::string& bytes) {
  MemoryFiles fixture(bytes);
  auto& [host, files] = fixture;
  std::vector<std::string> lines;
  TextLine line;
  while (!files.AtEnd(1)) {
    files.ReadLine(1, line);
    lines.push_back(line);
  }
  return lines;
}

TEST(ReadLineTest, FollowsTheDosLineRules) {
  const std::vector<ReadCase> cases = {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"bare cr", "a\rb\r", {"a", "b"}},
      {"bare lf is a byte", "a\r\nb\nc\r", {"a", "b\nc"}},
      {"lf only is one line", "a\nb\nc\n", {"a\nb\nc\n"}},
      {"cr after lf is a byte", "a\n\rb\r", {"a\n\rb"}},
      {"cr after a run of lf", "a\n\n\rb\rc\r", {"a\n\n\rb", "c"}},
      {"second cr ends the line", "a\n\r\rb\r", {"a\n\r", "b"}},
      {"lf after crlf starts a line", "a\r\n\n\rb\r", {"a", "\n\rb"}},
      {"nul dropped", std::string("a\0b\r\n", 5), {"ab"}},
      {"ctrl-z ends the file", "x\r\n\x1Ay\r\n", {"x"}},
      {"ctrl-z inside a line", "ab\x1A" "cd\r\n", {"ab"}},
      {"no final cr", "a\r\nlast", {"a", "last"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"cr cr", "a\r\rb", {"a", "", "b"}},
      {"only nul", std::string("\0\0", 2), {""}},
      {"double-byte text", "\x8A\xBF\x8E\x9A\r\n", {"\x8A\xBF\x8E\x9A"}},
  };
  for (const ReadCase& c : cases) EXPECT_EQ(ReadAll(c.bytes), c.lines) << c.name;
}

TEST(ReadLineTest, LinesCrossingBufferBoundaries) {
  // The first CR is the last byte of a buffer and its LF the first byte of
  // the next; a later line spans the second boundary.
  const std::size_t block = LineFiles::kBufferSize;
  std::vector<std::string> lines;
  std::size_t size = 0;
  auto add = [&](std::string line) {
    size += line.size() + 2;
    lines.push_back(std::move(line));
  };
  while (size + 2 * 1002 < block) add(std::string(1000, 'a'));
  add(std::string(block - 1 - size, 'b'));
  EXPECT_EQ(size, block + 1);
  add("c");
  while (size + 2 * 1002 < 2 * block) add(std::string(1000, 'd'));
  add(std::string(5000, 'e'));
  add("");
  add("f");
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  EXPECT_EQ(ReadAll(bytes), lines);
}

// The line rules written as plainly as possible, one byte at a time.
std::vector<std::string> ReferenceLines(const std::string& bytes) {
  std::string data = bytes.substr(0, bytes.find('\x1A'));
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < data.size()) {
    std::string line;
    bool ended = false;
    while (pos < data.size() && !ended) {
      char c = data[pos++];
      if (c == '\0') continue;
      // A CR ends the line unless it follows an LF of the line itself.
      if (c == '\r' && (line.empty() || line.back() != '\n')) {
        ended = true;
        if (pos < data.size() && data[pos] == '\n') ++pos;
      } else {
        line.push_back(c);
      }
    }
    lines.push_back(line);
  }
  return lines;
}

TEST(ReadLineTest, AgreesWithAPlainReaderOnMixedBytes) {
  // Special bytes and TABs at every alignment of the word-at-a-time scan.
  const char alphabet[] = {'a', 'b', '\t', '\r', '\n', '\0', '\x1A', '\x1B', '\x82', '\xA0'};
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    std::size_t length = next() % 80;
    for (std::size_t i = 0; i < length; ++i) {
      // Mostly ordinary bytes, so that runs of several words occur.
      unsigned pick = next() % 40;
      bytes.push_back(pick < sizeof alphabet ? alphabet[pick] : static_cast<char>('c' + pick % 20));
    }
    EXPECT_EQ(ReadAll(bytes), ReferenceLines(bytes)) << ::testing::PrintToString(bytes);
  }
}

// Mixed lines of `count` lines, some with bare LFs, NULs and bare CRs,
// some long, so that buffer boundaries fall everywhere.
std::string MixedLines(int count, std::uint32_t seed) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    const unsigned kind = (seed >> 16) % 20;
    std::string line((seed >> 8) % (kind == 0 ? 9000 : 90), static_cast<char>('a' + i % 26));
    if (kind == 1) line += "\n";
    if (kind == 2) line.insert(line.size() / 2, 1, '\0');
    if (kind == 3) line += "\n\r";
    bytes += line;
    bytes += kind == 4 ? "\r" : "\r\n";
  }
  return bytes + "last";
}

// Copies every line of `bytes`, putting an extra line after every
// `extra_every`-th one with WriteLine; the same done with WriteLine alone
// is the reference.
std::string CopyAll(const std::string& bytes, int extra_every, bool copy) {
  MemoryFiles fixture(bytes);
  auto& [host, files] = fixture;
  files.OpenOutput("OUT.TXT", kOutputChannel);
  int count = 0;
  while (!files.AtEnd(kInputChannel)) {
    std::string_view line = files.ReadLine(kInputChannel);
    if (copy) files.CopyLine(kInputChannel, kOutputChannel);
    else files.WriteLine(kOutputChannel, line);
    if (extra_every > 0 && ++count % extra_every == 0) files.WriteLine(kOutputChannel, "--sig--");
  }
  files.CloseAll();
  return host.Written("OUT.TXT");
}

TEST(CopyLineTest, WritesWhatWriteLineWould) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    const std::string bytes = MixedLines(6000, seed);
    ASSERT_GT(bytes.size(), 2 * LineFiles::kBufferSize);
    for (int extra_every : {0, 1, 7, 1000}) {
      EXPECT_EQ(CopyAll(bytes, extra_every, true), CopyAll(bytes, extra_every, false))
          << "seed " << seed << ", extra line every " << extra_every;
    }
  }
  // Every line end the reader knows, at the end of a file too.
  for (const std::string bytes : {"a\r\nb\rc\n\rd\r\n", "a\r\n", "a\r", "a", "a\r\n\x1A" "b\r\n"}) {
    EXPECT_EQ(CopyAll(bytes, 2, true), CopyAll(bytes, 2, false)) << ::testing::PrintToString(bytes);
  }
}

// Lines copied but not yet written reach the file when a run stops: on a
// read failure, the quiet close of the report writes them.
TEST(CopyLineTest, LinesCopiedBeforeAFailureAreKept) {
  MemoryFiles fixture("a\r\nb\r\n");
  auto& [host, files] = fixture;
  files.OpenOutput("OUT.TXT", kOutputChannel);
  try {
    for (;;) {
      files.ReadLine(kInputChannel);
      files.CopyLine(kInputChannel, kOutputChannel);
    }
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code(), 62);
  }
  files.CloseAllQuietly();
  EXPECT_EQ(host.Written("OUT.TXT"), "a\r\nb\r\n");
}

// A write that fails while copied lines are passed on is reported by the
// call that passes them, and what fitted is in the file.
TEST(CopyLineTest, WriteFailureWhilePassingOn) {
  const std::string bytes = MixedLines(20000, 7);
  MemoryFiles fixture;
  auto& [host, files] = fixture;
  host.Put("IN.TXT", bytes);
  host.write_limit = 100000;
  host.write_failure = 57;  // a disk fault, which leaves what was written
  files.OpenInput("IN.TXT", kInputChannel);
  files.OpenOutput("OUT.TXT", kOutputChannel);
  int code = 0;
  try {
    while (!files.AtEnd(kInputChannel)) {
      files.ReadLine(kInputChannel);
      files.CopyLine(kInputChannel, kOutputChannel);
    }
  } catch (const FatalError& error) {
    code = error.code();
  }
  EXPECT_EQ(code, 57);
  files.CloseAllQuietly();
  EXPECT_EQ(host.Written("OUT.TXT"), CopyAll(bytes, 0, false).substr(0, 100000));
}

// 100-byte lines, a line written in between and a few more lines: the
// block before the first buffer ends, the block of the next buffer and a
// block too small to go out on its own.
struct LargeBlockCopy {
  static constexpr std::size_t kLineSize = 100;
  std::string bytes;
  std::string expected;
  bool leading_line = true;  // "x" written first

  LargeBlockCopy() {
    const std::string line(kLineSize - 2, 'a');
    for (std::size_t i = 0; i < 4100; ++i) bytes += line + "\r\n";
    expected = "x\r\n" + bytes.substr(0, 3500 * kLineSize) + "sig\r\n" + bytes.substr(3500 * kLineSize);
  }

  // Reads and copies every line, "x" written first (when leading_line) and
  // "sig" after 3500.
  void Run(LineFiles& files) const {
    files.OpenInput("IN.TXT", kInputChannel);
    files.OpenOutput("OUT.TXT", kOutputChannel);
    if (leading_line) files.WriteLine(kOutputChannel, "x");
    for (int i = 0; !files.AtEnd(kInputChannel); ++i) {
      if (i == 3500) files.WriteLine(kOutputChannel, "sig");
      files.ReadLine(kInputChannel);
      files.CopyLine(kInputChannel, kOutputChannel);
    }
    files.CloseAll();
  }
};

// The output leaves in whole pages but for the file's end: the buffer is
// written when full, and a block of copied lines of 64 KiB or more goes out
// from the input buffer as it stands, in whole pages, when the output
// buffer is empty (here, when the bytes held before it fill the buffer to
// its end exactly: the test runs with and without the leading "x").
TEST(CopyLineTest, OutputLeavesInWholePages) {
  for (bool leading_line : {true, false}) {
    LargeBlockCopy copy;
    copy.leading_line = leading_line;
    if (!leading_line) copy.expected.erase(0, 3);
    MemoryFiles fixture;
    auto& [host, files] = fixture;
    host.Put("IN.TXT", copy.bytes);
    copy.Run(files);
    EXPECT_EQ(host.Written("OUT.TXT"), copy.expected);
    ASSERT_FALSE(host.write_sizes.empty());
    std::size_t total = 0;
    for (std::size_t i = 0; i < host.write_sizes.size(); ++i) {
      if (i + 1 < host.write_sizes.size()) {
        EXPECT_EQ(host.write_sizes[i] % LineFiles::kPageSize, 0u) << "write " << i;
      }
      total += host.write_sizes[i];
    }
    EXPECT_EQ(total, copy.expected.size());
    const std::size_t first_block =
        LineFiles::kBufferSize / LargeBlockCopy::kLineSize * LargeBlockCopy::kLineSize;
    ASSERT_GE(first_block, LineFiles::kDirectWriteSize);
    // Without "x" the first buffer's whole lines leave straight away, as
    // many pages of them as there are; with it they fill the output buffer.
    const std::size_t first_write =
        leading_line ? LineFiles::kBufferSize : first_block & ~(LineFiles::kPageSize - 1);
    EXPECT_EQ(host.write_sizes[0], first_write) << leading_line;
  }
}

// A write that fails on the way is reported by the call that makes it,
// whether it writes what the output buffer held or a block from the input
// buffer: a disk fault leaves what fitted in the file, a full disk removes
// it at once (so a later write could only report the file missing).
TEST(CopyLineTest, WriteFailureOfALargeBlock) {
  const LargeBlockCopy copy;
  const std::size_t first_block = LineFiles::kBufferSize / 100 * 100;
  for (int failure : {57, 61}) {
    for (std::size_t limit : {std::size_t{1}, std::size_t{3}, std::size_t{4}, first_block,
                              first_block + 3, first_block + 104, copy.expected.size() - 1}) {
      MemoryFiles fixture;
      auto& [host, files] = fixture;
      host.Put("IN.TXT", copy.bytes);
      host.write_limit = limit;
      host.write_failure = failure;
      int code = 0;
      try {
        copy.Run(files);
      } catch (const FatalError& error) {
        code = error.code();
      }
      EXPECT_EQ(code, failure) << "limit " << limit;
      files.CloseAllQuietly();
      if (failure == 57) {
        EXPECT_EQ(host.Written("OUT.TXT"), copy.expected.substr(0, limit)) << "limit " << limit;
      } else {
        EXPECT_FALSE(host.Has("OUT.TXT")) << "limit " << limit;
      }
    }
  }
}

// A line of the file as written: its bytes (NULs included) and whether a
// bare CR ends it rather than CR LF.
struct WrittenLine {
  std::string bytes;
  bool bare_cr = false;
};

// Lines of lengths around the stop lengths and the 64-byte blocks, a few
// long ones up to the limit, some holding an LF or a NUL or ending in a
// bare CR; each reads back as one line.
std::vector<WrittenLine> VariedLines(int count, std::uint32_t seed) {
  const std::size_t lengths[] = {0, 1, 2, 3, 4, 5, 6, 30, 60, 61, 62, 63, 64, 65, 66, 127, 128, 200};
  std::vector<WrittenLine> lines;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    const unsigned pick = (seed >> 16) % 1000;
    WrittenLine line;
    std::size_t length = pick < 3 ? kMaxTextLine - pick : lengths[(seed >> 8) % std::size(lengths)];
    line.bytes.assign(length, static_cast<char>('a' + i % 26));
    if (pick >= 950 && pick < 970 && length > 1) line.bytes[(length - 1) / 2] = '\n';  // a letter follows
    if (pick >= 970 && pick < 985) line.bytes.insert(length / 2, 1, '\0');
    // Low bytes that are no line bytes belong to the line.
    if (pick >= 900 && pick < 950) line.bytes.insert(length / 3, pick % 2 ? "\t" : "\x01\x1B");
    line.bare_cr = pick >= 985;
    // After a bare CR an LF would join it; the next line starts with a letter.
    if (!lines.empty() && lines.back().bare_cr && line.bytes.empty()) line.bytes = "x";
    if (!lines.empty() && lines.back().bare_cr && line.bytes[0] == '\n') line.bytes[0] = 'x';
    lines.push_back(line);
  }
  return lines;
}

// What a walk does with a line it finds that the test marks: stops before
// it (left for ReadLine), or drops it and writes "<x>" in its place.
enum class Marked { kStop, kDrop };

// Walks the lines as the message pass does, checking that the walk finds
// only lines that end in CR LF, hold no line byte and fit the limit, each
// with the bytes ReadLine would give, and that it stops before any other
// line only where a buffer ends. A line of length `stop` or `other_stop`
// is marked. The counts the walk hands out add up to the lines walked and
// number them as ReadLine does; the output is what WriteLine gives line by
// line. Returns how many marked lines the walk found.
std::size_t CheckWalk(const std::vector<WrittenLine>& lines, std::size_t stop, std::size_t other_stop,
                      Marked marked) {
  std::string bytes;
  std::string expected;
  std::vector<std::string> read;
  std::vector<bool> plain;
  std::vector<bool> marks;
  for (const WrittenLine& line : lines) {
    bytes += line.bytes + (line.bare_cr ? "\r" : "\r\n");
    std::string kept = line.bytes;
    std::erase(kept, '\0');
    read.push_back(kept);
    marks.push_back(kept.size() == stop || kept.size() == other_stop);
    expected += (marked == Marked::kDrop && marks.back() ? std::string("<x>") : kept) + "\r\n";
    plain.push_back(!line.bare_cr && kept == line.bytes && kept.find('\n') == std::string::npos);
  }
  MemoryFiles fixture(bytes);
  auto& [host, files] = fixture;
  files.OpenOutput("OUT.TXT", kOutputChannel);
  std::size_t at = 0;
  std::size_t counted = 0;
  std::size_t early_stops = 0;
  std::size_t found_marked = 0;
  LineFiles& reading = files;  // a structured binding cannot be captured everywhere
  const auto take_count = [&](std::size_t count) {
    counted += count;
    EXPECT_EQ(counted, at);
    EXPECT_EQ(reading.LineNumber(kInputChannel), static_cast<int>(at));
  };
  while (!files.AtEnd(kInputChannel)) {
    {
      LineWalk walk = files.WalkLines(kInputChannel, kOutputChannel);
      LineWalk::Cursor cursor = walk.Start();
      while (cursor.Next()) {
        EXPECT_LT(at, read.size());
        if (at >= read.size() || !plain[at] || cursor.line() != read[at]) {
          ADD_FAILURE() << "line " << at;
          return 0;
        }
        if (!marks[at]) {
          cursor.Keep();
          ++at;
          continue;
        }
        ++found_marked;
        if (marked == Marked::kStop) break;
        ++at;
        take_count(walk.Drop(cursor));
        files.WriteLine(kOutputChannel, "<x>");
      }
      take_count(walk.Finish(cursor));
    }
    if (files.AtEnd(kInputChannel)) break;
    if (plain[at] && !marks[at]) ++early_stops;
    EXPECT_EQ(files.ReadLine(kInputChannel), read[at]) << "line " << at;
    ++at;
    ++counted;
    EXPECT_EQ(files.LineNumber(kInputChannel), static_cast<int>(at));
    if (marked == Marked::kDrop && marks[at - 1]) {
      files.WriteLine(kOutputChannel, "<x>");
    } else {
      files.CopyLine(kInputChannel, kOutputChannel);
    }
  }
  files.CloseAll();
  EXPECT_EQ(at, lines.size());
  EXPECT_LE(early_stops, 2 * (bytes.size() / LineFiles::kBufferSize + 1));
  EXPECT_EQ(host.Written("OUT.TXT"), expected);
  return found_marked;
}

TEST(LineWalkTest, FindsExactlyThePlainLines) {
  const std::pair<std::size_t, std::size_t> stops[] = {{3, 2}, {3, 0}, {3, 3}, {61, 62}, {63, 64}, {3, 200}};
  for (Marked marked : {Marked::kStop, Marked::kDrop}) {
    for (auto [stop, other_stop] : stops) {
      for (std::uint32_t seed : {5u, 6u}) {
        SCOPED_TRACE(::testing::Message() << "marks " << stop << ", " << other_stop << ", seed " << seed
                                          << ", drop " << (marked == Marked::kDrop));
        EXPECT_GT(CheckWalk(VariedLines(12000, seed), stop, other_stop, marked), 0u);
      }
    }
    // Lines of 64 bytes with their CR LF: the buffer ends right after an
    // LF, and every CR LF ends a mask word.
    for (std::size_t length : {61, 62, 63}) {
      SCOPED_TRACE(::testing::Message() << "length " << length);
      CheckWalk(std::vector<WrittenLine>(10000, WrittenLine{std::string(length, 'q')}), 3, length,
                marked);
    }
  }
  // The first line of the file, at the buffer's start, is walked; so are
  // an empty line and one dropped at the very end.
  EXPECT_EQ(CheckWalk({WrittenLine{""}, WrittenLine{"ab"}, WrittenLine{""}}, 0, 0, Marked::kDrop),
            2u);
}

// A walk that keeps every line it finds copies the file as ReadLine and
// CopyLine would, and hands out nothing when it stands before a line that
// is not plain.
TEST(LineWalkTest, AWalkThatFindsNothingChangesNothing) {
  {
    // Before the first read, and in an empty file.
    MemoryFiles empty("");
    auto& [host, files] = empty;
    files.OpenOutput("OUT.TXT", kOutputChannel);
    for (int round = 0; round < 2; ++round) {
      LineWalk walk = files.WalkLines(kInputChannel, kOutputChannel);
      LineWalk::Cursor cursor = walk.Start();
      EXPECT_FALSE(cursor.Next());
      EXPECT_EQ(walk.Finish(cursor), 0u);
      EXPECT_TRUE(files.AtEnd(kInputChannel));
    }
  }
  MemoryFiles fixture("a\rb\r\n");
  auto& [host, files] = fixture;
  files.OpenOutput("OUT.TXT", kOutputChannel);
  {
    LineWalk walk = files.WalkLines(kInputChannel, kOutputChannel);
    LineWalk::Cursor cursor = walk.Start();
    EXPECT_FALSE(cursor.Next());  // "a" ends in a bare CR
    EXPECT_EQ(walk.Finish(cursor), 0u);
  }
  EXPECT_EQ(files.LineNumber(kInputChannel), 0);
  EXPECT_EQ(files.ReadLine(kInputChannel), "a");
  files.CopyLine(kInputChannel, kOutputChannel);
  {
    LineWalk walk = files.WalkLines(kInputChannel, kOutputChannel);
    LineWalk::Cursor cursor = walk.Start();
    ASSERT_TRUE(cursor.Next());
    EXPECT_EQ(cursor.line(), "b");
    cursor.Keep();
    EXPECT_FALSE(cursor.Next());  // the NUL after the buffer's bytes
    EXPECT_EQ(walk.Finish(cursor), 1u);
  }
  EXPECT_EQ(files.LineNumber(kInputChannel), 2);
  EXPECT_TRUE(files.AtEnd(kInputChannel));
  files.CloseAll();
  EXPECT_EQ(host.Written("OUT.TXT"), "a\r\nb\r\n");
}

// A signature's lines are written as WriteLine writes them, across the end
// of the output buffer too.
TEST(WriteLinesTest, WritesTheLinesAsTheyStand) {
  MemoryFiles fixture;
  auto& [host, files] = fixture;
  files.OpenOutput("OUT.TXT", kOutputChannel);
  const std::string filler(LineFiles::kBufferSize - 5, 'f');
  files.WriteLine(kOutputChannel, filler);
  files.WriteLines(kOutputChannel, "sig1\r\nsig2\r\n");
  files.WriteLines(kOutputChannel, "");
  files.CloseAll();
  EXPECT_EQ(host.Written("OUT.TXT"), filler + "\r\nsig1\r\nsig2\r\n");
}

int ReadFailure(const std::string& bytes, int reads) {
  MemoryFiles fixture(bytes);
  auto& [host, files] = fixture;
  TextLine line;
  try {
    for (int i = 0; i < reads; ++i) files.ReadLine(1, line);
  } catch (const FatalError& error) {
    return error.code();
  }
  return 0;
}

TEST(ReadLineTest, Failures) {
  EXPECT_EQ(ReadFailure("", 1), 62);
  EXPECT_EQ(ReadFailure("a\r\n", 2), 62);
  EXPECT_EQ(ReadFailure("a\r\n\x1A" "b\r\n", 2), 62);
  EXPECT_EQ(ReadFailure(std::string(kMaxTextLine, 'x') + "\r\n", 1), 0);
  EXPECT_EQ(ReadFailure(std::string(kMaxTextLine + 1, 'x') + "\r\n", 1), 5);
  EXPECT_EQ(ReadFailure(std::string(kMaxTextLine, 'x') + "\n\r", 1), 5);
  // NUL bytes do not count towards the limit.
  EXPECT_EQ(ReadFailure(std::string(kMaxTextLine, 'x') + std::string(9, '\0') + "\r", 1), 0);
}

TEST(ReadLineTest, LengthsAtTheLimit) {
  // Each length at the start of the file and across a buffer boundary,
  // ended by CR LF, by a bare CR, or by the end of the file.
  std::vector<std::string> filler;
  std::string filler_bytes;
  const std::size_t filler_size = LineFiles::kBufferSize - 100;
  while (filler_bytes.size() < filler_size) {
    std::size_t room = filler_size - filler_bytes.size() - 2;
    filler.push_back(std::string(std::min<std::size_t>(998, room), 'f'));
    filler_bytes += filler.back() + "\r\n";
  }
  for (std::size_t length : {32766u, 32767u, 32768u}) {
    for (bool after_filler : {false, true}) {
      const std::string line(length, 'x');
      for (std::string end : {"\r\nnext\r\n", "\rnext\r", ""}) {
        SCOPED_TRACE(::testing::Message() << length << (after_filler ? " across a buffer end " : " ")
                                        << ::testing::PrintToString(end));
        const std::string bytes = (after_filler ? filler_bytes : "") + line + end;
        if (length > kMaxTextLine) {
          EXPECT_EQ(ReadFailure(bytes, after_filler ? static_cast<int>(filler.size()) + 1 : 1), 5);
          continue;
        }
        std::vector<std::string> expected = after_filler ? filler : std::vector<std::string>{};
        expected.push_back(line);
        if (!end.empty()) expected.push_back("next");
        EXPECT_EQ(ReadAll(bytes), expected);
      }
    }
  }
}

struct ReadingFactsCase {
  std::string name;
  std::string bytes;
  int lines;
  std::int64_t nuls;
  int end_mark_line;  // a 0x1A with bytes after it
};

TEST(ReadingFactsTest, LineNumberNulsAndTextAfterTheEndMark) {
  // 256 lines filling the first buffer, and the same one byte short.
  std::string full;
  for (int n = 0; n < 256; ++n) full += std::string(1022, 'a') + "\r\n";
  ASSERT_EQ(full.size(), LineFiles::kBufferSize);
  const std::string short_by_one = full.substr(1);
  const std::vector<ReadingFactsCase> cases = {
      {"no line yet", "", 0, 0, 0},
      {"lines counted", "a\r\nb\rc", 3, 0, 0},
      {"NULs dropped", std::string("a\0\r\n\0\0b\r\n", 9), 2, 3, 0},
      {"0x1A as the last byte", "a\r\nb\r\n\x1A", 2, 0, 0},
      {"0x1A between lines", "a\r\n\x1A" "b\r\n", 1, 0, 2},
      {"0x1A inside a line", "a\r\nb\x1A" "c", 2, 0, 2},
      {"0x1A ending the first buffer", short_by_one + "\x1A" "x", 256, 0, 257},
      {"0x1A as the last byte, in the second buffer", full + "b\x1A", 257, 0, 0},
      {"0x1A in the second buffer", full + "b\x1A\r\n", 257, 0, 257},
  };
  for (const ReadingFactsCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFiles fixture(c.bytes);
    auto& [host, files] = fixture;
    TextLine line;
    while (!files.AtEnd(1)) files.ReadLine(1, line);
    EXPECT_EQ(files.LineNumber(1), c.lines);
    EXPECT_EQ(files.NulsDropped(1), c.nuls);
    EXPECT_EQ(files.EndMarkLineWithTextAfter(1), c.end_mark_line);
    files.CloseAll();
    EXPECT_EQ(files.LineNumber(1), 0);  // a channel not open
  }
}

TEST(AtEndTest, DoesNotConsume) {
  MemoryFiles fixture("a\r\nb");
  auto& [host, files] = fixture;
  TextLine line;
  EXPECT_FALSE(files.AtEnd(1));
  EXPECT_FALSE(files.AtEnd(1));
  files.ReadLine(1, line);
  EXPECT_EQ(line, "a");
  EXPECT_FALSE(files.AtEnd(1));
  files.ReadLine(1, line);
  EXPECT_EQ(line, "b");
  EXPECT_TRUE(files.AtEnd(1));
  EXPECT_EQ(files.Length(1), 4);
}

TEST(WriteLineTest, WritesCrLfAndRoundTripsLineEnds) {
  MemoryFiles fixture("a\rb\nc\r\nlast");
  auto& [host, files] = fixture;
  files.OpenOutput("OUT.TXT", 2);
  TextLine line;
  while (!files.AtEnd(1)) {
    files.ReadLine(1, line);
    files.WriteLine(2, line);
  }
  files.WriteLine(2, "");
  files.CloseAll();
  EXPECT_EQ(host.Written("OUT.TXT"), "a\r\nb\nc\r\nlast\r\n\r\n");
}

TEST(WriteLineTest, LargeOutputIsWrittenWhole) {
  MemoryFiles fixture;
  auto& [host, files] = fixture;
  files.OpenOutput("OUT.TXT", 2);
  std::string line(kMaxTextLine, 'y');
  const int count = 40;  // several buffers' worth
  for (int i = 0; i < count; ++i) files.WriteLine(2, line);
  files.Close(2);
  EXPECT_EQ(host.Written("OUT.TXT").size(), count * (line.size() + 2));
}

int OpenFailure(LineFiles& files, const std::string& name, bool output) {
  try {
    if (output) {
      files.OpenOutput(name, 2);
    } else {
      files.OpenInput(name, 1);
    }
  } catch (const FatalError& error) {
    return error.code();
  }
  return 0;
}

TEST(OpenTest, ErrorsOfOpening) {
  MemoryFiles fixture;
  auto& [host, files] = fixture;
  host.Put("MAIL.TMP", "x\r\n");
  EXPECT_EQ(OpenFailure(files, "NONE.TXT", false), 53);
  EXPECT_EQ(OpenFailure(files, "", false), 52);
  EXPECT_EQ(OpenFailure(files, "MAIL.TMP", false), 0);
  // The file open on channel 1 cannot be created on channel 2, whatever
  // the case of its name; the open file is left untouched.
  EXPECT_EQ(OpenFailure(files, "mail.tmp", true), 55);
  EXPECT_EQ(OpenFailure(files, "MAIL.tmp", true), 55);
  EXPECT_EQ(host.Bytes("MAIL.TMP"), "x\r\n");
  EXPECT_EQ(OpenFailure(files, "MAIL.TMP", false), 55);  // channel 1 is taken
  EXPECT_EQ(OpenFailure(files, "OTHER.TMP", true), 0);
}

TEST(CloseTest, WriteFailureIsReportedWhereTheDataIsFlushed) {
  MemoryFiles fixture;
  auto& [host, files] = fixture;
  host.write_limit = 3;
  files.OpenOutput("OUT.TXT", 2);
  files.WriteLine(2, "hello");  // held in the buffer
  try {
    files.CloseAll();
    ADD_FAILURE();
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code(), 61);
  }
}

TEST(RenameFileTest, RefusesOpenFilesAndReplacesInOneStep) {
  MemoryFiles fixture;
  auto& [host, files] = fixture;
  host.Put("MAIL.TXT", "old\r\n");
  const HeldFile* held = files.OpenInput("MAIL.TXT", 1, InputLock::kReplaced);
  ASSERT_NE(held, nullptr);
  files.OpenOutput("MAIL.tmp", 2, held);
  files.WriteLine(2, "new");
  EXPECT_THROW(files.RenameFile("MAIL.tmp", *held), FatalError);
  files.CloseAll();
  files.RenameFile("MAIL.tmp", *held);
  EXPECT_EQ(host.Bytes("MAIL.TXT"), "new\r\n");
  EXPECT_FALSE(host.Has("MAIL.tmp"));
}

struct ReplaceCase {
  std::string name;
  std::function<void(MemoryHost&)> meanwhile;  // between reading and replacing
  int code;                                    // 0: replaced
  std::string message_file;
};

// RenameFile puts a written file in the place of one read in this run,
// and only while that one is as it was read.
TEST(RenameFileTest, ReplacesOnlyTheFileAsItWasRead) {
  const std::vector<ReplaceCase> cases = {
      {"unchanged", [](MemoryHost&) {}, 0, "new\r\n"},
      {"a message appended", [](MemoryHost& h) { h.Append("MAIL.TXT", "more\r\n"); }, 70,
       "old\r\nmore\r\n"},
      {"replaced by another file", [](MemoryHost& h) { h.Put("MAIL.TXT", "other\r\n"); }, 70,
       "other\r\n"},
      {"rewritten in place, same size", [](MemoryHost& h) { ++h.Find("MAIL.TXT")->version; }, 70,
       "old\r\n"},
      {"made read-only", [](MemoryHost& h) { h.Find("MAIL.TXT")->read_only = true; }, 75,
       "old\r\n"},
  };
  for (const ReplaceCase& c : cases) {
    MemoryFiles fixture;
    auto& [host, files] = fixture;
    host.Put("MAIL.TXT", "old\r\n");
    const HeldFile* held = files.OpenInput("MAIL.TXT", 1, InputLock::kReplaced);
    files.OpenOutput("MAIL.tmp", 2, held);
    files.WriteLine(2, "new");
    files.CloseAll();
    c.meanwhile(host);
    int code = 0;
    try {
      files.RenameFile("MAIL.tmp", *held);
    } catch (const FatalError& error) {
      code = error.code();
    }
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(host.Bytes("MAIL.TXT"), c.message_file) << c.name;
    EXPECT_EQ(host.Has("MAIL.tmp"), code != 0) << c.name;  // kept, complete, on a failure
  }
}

TEST(RenameFileTest, OnlyAFileWrittenInPlaceOfOneRead) {
  MemoryFiles fixture;
  auto& [host, files] = fixture;
  host.Put("MAIL.TXT", "old\r\n");
  host.Put("OTHER.TXT", "other\r\n");
  const HeldFile* mail = files.OpenInput("MAIL.TXT", 1, InputLock::kReplaced);
  files.OpenOutput("MAIL.tmp", 2, mail);
  files.CloseAll();
  const HeldFile* other = files.OpenInput("OTHER.TXT", 1, InputLock::kReplaced);
  files.CloseAll();
  // Another file than the one written, and a held file the written one was
  // not made for.
  for (auto [from, to] : {std::pair{"OTHER.TXT", mail}, std::pair{"MAIL.tmp", other}}) {
    try {
      files.RenameFile(from, *to);
      ADD_FAILURE() << from;
    } catch (const FatalError& error) {
      EXPECT_EQ(error.code(), 53) << from;
    }
  }
  EXPECT_EQ(host.Bytes("OTHER.TXT"), "other\r\n");
  EXPECT_EQ(host.Bytes("MAIL.TXT"), "old\r\n");
}

// A work file is held from its creation until it has replaced another:
// a second creation of it fails with 70 and leaves it as it is.
TEST(OpenOutputTest, AHeldWorkFileCannotBeCreatedAgain) {
  MemoryHost host;
  LineFiles first(host);
  first.OpenOutput("MAIL.tmp", 2);
  first.WriteLine(2, "first");
  first.CloseAll();
  LineFiles second(host);
  try {
    second.OpenOutput("mail.TMP", 2);
    ADD_FAILURE();
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code(), 70);
  }
  EXPECT_EQ(host.Bytes("MAIL.tmp"), "first\r\n");
}

TEST(CloseTest, AFullDiskRemovesThePartialFile) {
  for (int failure : {61, 25}) {
    MemoryFiles fixture;
    auto& [host, files] = fixture;
    host.write_limit = 3;
    host.write_failure = failure;
    files.OpenOutput("OUT.TXT", 2);
    files.WriteLine(2, "hello");
    EXPECT_THROW(files.CloseAll(), FatalError);
    // Gone at once when the disk is full, else with the failed channel.
    EXPECT_FALSE(host.Has("OUT.TXT")) << failure;
    EXPECT_EQ(host.Written("OUT.TXT"), "hel") << failure;
  }
}

// The failure names the file the operation worked on, for the line on
// standard error.
TEST(FailureFileTest, EveryFileOperationNamesItsFile) {
  struct Case {
    std::string name;
    std::function<void(LineFiles&)> operation;
    int code;
    std::string file;
  } cases[] = {
      {"open a missing file", [](LineFiles& f) { f.OpenInput("NONE.TXT", 1); }, 53, "NONE.TXT"},
      {"read past the end",
       [](LineFiles& f) {
         TextLine line;
         f.OpenInput("in.txt", 1);
         f.ReadLine(1, line);
         f.ReadLine(1, line);
       },
       62, "in.txt"},
      {"a line too long",
       [](LineFiles& f) {
         TextLine line;
         f.OpenInput("LONG.TXT", 1);
         f.ReadLine(1, line);
       },
       5, "LONG.TXT"},
      {"create the open file",
       [](LineFiles& f) {
         f.OpenInput("IN.TXT", 1);
         f.OpenOutput("in.txt", 2);
       },
       55, "in.txt"},
      {"write to a full disk",
       [](LineFiles& f) {
         f.OpenOutput("OUT.TXT", 2);
         f.WriteLine(2, "more than the limit");
         f.CloseAll();
       },
       61, "OUT.TXT"},
      {"replace a read-only file",
       [](LineFiles& f) {
         const HeldFile* held = f.OpenInput("RO.TXT", 1, InputLock::kReplaced);
         f.OpenOutput("OUT.TXT", 2, held);
         f.CloseAll();
         f.RenameFile("OUT.TXT", *held);
       },
       75, "RO.TXT"},
      {"no file at all", [](LineFiles& f) { f.WriteLine(2, "x"); }, 52, ""},
  };
  for (const Case& c : cases) {
    MemoryFiles fixture;
    auto& [host, files] = fixture;
    host.Put("IN.TXT", "x\r\n");
    host.Put("LONG.TXT", std::string(kMaxTextLine + 1, 'x'));
    host.Put("RO.TXT", "x\r\n");
    host.Find("RO.TXT")->read_only = true;
    host.write_limit = 4;
    try {
      c.operation(files);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.code(), c.code) << c.name;
      EXPECT_EQ(error.file(), c.file) << c.name;
    }
  }
}

// How a reading under ReadRules ended: the lines read (or copied, by the
// bulk copy where it takes them, as the message pass does), and for a
// failure its number, file, detail and the line of the refusal.
struct StrictReading {
  std::vector<std::string> lines;
  int code = 0;
  std::string file;
  std::string detail;  // Shift-JIS
  int refusal_line = 0;
};

// Walks and keeps every plain line from the input's position on; how many.
std::size_t WalkEveryLine(LineFiles& files) {
  LineWalk walk = files.WalkLines(kInputChannel, kOutputChannel);
  LineWalk::Cursor cursor = walk.Start();
  while (cursor.Next()) cursor.Keep();
  return walk.Finish(cursor);
}

StrictReading ReadStrictly(const std::string& bytes, std::optional<FileEncoding> partner,
                           bool bulk) {
  MemoryFiles fixture(bytes);
  auto& [host, files] = fixture;
  files.SetReadRules(kInputChannel, {.keep_every_byte = true, .mixed_with = partner});
  files.OpenOutput("OUT.TXT", kOutputChannel);
  StrictReading reading;
  try {
    while (!files.AtEnd(kInputChannel)) {
      if (bulk && WalkEveryLine(files) > 0) continue;
      reading.lines.emplace_back(files.ReadLine(kInputChannel));
      files.CopyLine(kInputChannel, kOutputChannel);
    }
    files.CloseAll();
    if (bulk) reading.lines = {host.Bytes("OUT.TXT")};
  } catch (const FatalError& error) {
    reading.code = error.code();
    reading.file = error.file();
    reading.detail = error.detail();
    if (files.LastRefusal()) reading.refusal_line = files.LastRefusal()->line;
  }
  return reading;
}

struct StrictCase {
  std::string name;
  std::string bytes;
  std::vector<std::string> lines;  // when read whole
  std::string detail;              // of the failure with 75 (UTF-8), "" for none
  int refusal_line;
};

StrictCase Reads(std::string name, std::string bytes, std::vector<std::string> lines) {
  return {std::move(name), std::move(bytes), std::move(lines), "", 0};
}

StrictCase Refuses(std::string name, std::string bytes, std::string detail, int line) {
  return {std::move(name), std::move(bytes), {}, std::move(detail), line};
}

void ExpectStrictReading(const StrictCase& c, std::optional<FileEncoding> partner,
                         const std::string& file = "IN.TXT") {
  for (bool bulk : {false, true}) {
    SCOPED_TRACE(c.name + (bulk ? ", copied in bulk" : ""));
    StrictReading reading = ReadStrictly(c.bytes, partner, bulk);
    if (c.detail.empty()) {
      EXPECT_EQ(reading.code, 0) << reading.detail;
      const std::vector<std::string> whole = {testing::CrLf(c.lines)};
      EXPECT_EQ(reading.lines, bulk ? whole : c.lines);
      continue;
    }
    EXPECT_EQ(reading.code, 75);
    EXPECT_EQ(reading.file, file);
    EXPECT_EQ(reading.detail, testing::Sjis(c.detail));
    EXPECT_EQ(reading.refusal_line, c.refusal_line);
  }
}

TEST(ReadRulesTest, EveryByteKeptRefusesNulAndTextAfterTheEndMark) {
  std::string full;  // a first buffer of whole lines
  for (int n = 0; n < 256; ++n) full += std::string(1022, 'a') + "\r\n";
  const std::vector<std::string> full_lines(256, std::string(1022, 'a'));
  std::vector<std::string> full_lines_b_c = full_lines;
  full_lines_b_c.insert(full_lines_b_c.end(), {"b", "c"});
  const std::string padding_past_the_buffer(LineFiles::kBufferSize + 10, '\0');
  const std::vector<StrictCase> cases = {
      // Byte numbers count from 1.
      Refuses("a NUL inside a line", std::string("a\r\nb\0c\r\n", 8), "Byte 5 is a NUL character.", 2),
      Refuses("a NUL first", std::string("\0a\r\n", 4), "Byte 1 is a NUL character.", 1),
      Refuses("a NUL alone on a line", std::string("a\r\n\0\r\n", 6), "Byte 4 is a NUL character.", 2),
      Refuses("a NUL in the second buffer", full + std::string("b\0", 2),
              "Byte " + std::to_string(LineFiles::kBufferSize + 2) + " is a NUL character.", 257),
      Refuses("text after a 0x1A between lines", "a\r\n\x1A" "b\r\n",
              "Byte 5, after the 0x1A that ends the file, holds text.", 2),
      Refuses("text after a 0x1A inside a line", "ab\x1A" "cd",
              "Byte 4, after the 0x1A that ends the file, holds text.", 1),
      Refuses("an LF after the 0x1A", "a\r\n\x1A\n", "Byte 5, after the 0x1A that ends the file, holds text.", 2),
      Refuses("text after padding, in the next buffer", "a\r\n\x1A" + padding_past_the_buffer + "x",
              "Byte " + std::to_string(LineFiles::kBufferSize + 15) + ", after the 0x1A that ends the file, holds text.",
              2),
      Refuses("text after a 0x1A ending the first buffer", full.substr(1) + "\x1A" "x",
              "Byte " + std::to_string(LineFiles::kBufferSize + 1) + ", after the 0x1A that ends the file, holds text.",
              257),
      // Padding: 0x1A and NUL only, however much.
      Reads("0x1A last", "a\r\n\x1A", {"a"}),
      Reads("0x1A and NUL padding", std::string("a\r\nb\x1A\0\x1A\0\0", 10), {"a", "b"}),
      Reads("padding past the buffer", "a\r\n\x1A" + padding_past_the_buffer + "\x1A", {"a"}),
      Reads("padding in the second buffer", full + "\x1A\x1A", full_lines),
      Reads("no 0x1A", full + "b\r\nc", full_lines_b_c),
  };
  for (const StrictCase& c : cases) ExpectStrictReading(c, std::nullopt);
}

TEST(ReadRulesTest, WithoutThemNulIsDroppedAndNothingAfterTheEndMarkIsRead) {
  EXPECT_EQ(ReadAll(std::string("a\0b\r\n", 5)), std::vector<std::string>{"ab"});
  EXPECT_EQ(ReadAll("a\r\n\x1A" "b\r\n"), std::vector<std::string>{"a"});
}

TEST(ReadRulesTest, EncodingsThatClashStopTheReading) {
  using testing::CrLf;
  const FileEncoding utf8_partner = {Encoding::kUtf8, "K.CFG", 3, 10};
  const FileEncoding sjis_partner = {Encoding::kShiftJis, "K.CFG", 0, 0};
  const FileEncoding ascii_partner = {Encoding::kAscii, "K.CFG", 0, 0};
  const std::string utf8 = "\xE5\xB1\xB1";  // 山 in UTF-8
  const std::string sjis = "\x8E\x52";      // 山 in Shift-JIS
  const std::string partner_is_utf8 =
      "Byte 11 holds a UTF-8 character, and IN.TXT is Shift-JIS.";
  auto this_is_utf8 = [](int byte) {
    return "Byte " + std::to_string(byte) +
           " holds a UTF-8 character, and K.CFG is Shift-JIS.";
  };
  // Against a UTF-8 korva.cfg: Shift-JIS stops the reading where it is met;
  // the refusal is korva.cfg's, where it showed UTF-8.
  for (const StrictCase& c : {
           Refuses("Shift-JIS", CrLf({"a", "b" + sjis}), partner_is_utf8, 3),
           Refuses("two-byte UTF-8 only", CrLf({"caf\xC3\xA9"}), partner_is_utf8, 3),
           Refuses("Shift-JIS after UTF-8", CrLf({utf8, sjis}), partner_is_utf8, 3),
           Reads("UTF-8", CrLf({"a", "b" + utf8}), {"a", "b" + utf8}),
           Reads("ASCII", CrLf({"a", "b"}), {"a", "b"}),
       }) {
    ExpectStrictReading(c, utf8_partner, "K.CFG");
  }
  // Against a Shift-JIS korva.cfg: UTF-8 is known at the end of the file,
  // or at once from a byte-order mark.
  for (const StrictCase& c : {
           Refuses("UTF-8 on line 3", CrLf({"a", "b", "cd" + utf8, "e"}), this_is_utf8(9), 3),
           Refuses("UTF-8 in the last line without CR", "a\r\n" + utf8, this_is_utf8(4), 2),
           Refuses("a byte-order mark", "\xEF\xBB\xBF" "a\r\n" + sjis + "\r\n", this_is_utf8(1), 1),
           Reads("Shift-JIS", CrLf({"a", sjis}), {"a", sjis}),
           Reads("UTF-8, then Shift-JIS", CrLf({utf8, sjis}), {utf8, sjis}),
           Reads("UTF-8 cut by the 0x1A", "a\r\n\xE5\xB1\x1A", {"a", "\xE5\xB1"}),
       }) {
    ExpectStrictReading(c, sjis_partner);
  }
  // Against ASCII nothing clashes.
  for (const StrictCase& c :
       {Reads("UTF-8", CrLf({utf8}), {utf8}), Reads("Shift-JIS", CrLf({sjis}), {sjis})}) {
    ExpectStrictReading(c, ascii_partner);
  }
}

TEST(ReadRulesTest, TheEncodingIsThatOfTheLinesRead) {
  MemoryFiles fixture;
  auto& [host, files] = fixture;
  host.Put("K.CFG", std::string("a\r\nb\0\r\ncd\xE5\xB1\xB1\r\n\x8E\x52\r\n", 17));
  files.OpenInput("K.CFG", kInputChannel);
  TextLine line;
  files.ReadLine(kInputChannel, line);
  files.ReadLine(kInputChannel, line);
  EXPECT_EQ(files.EncodingSoFar(kInputChannel).encoding, Encoding::kAscii);
  files.ReadLine(kInputChannel, line);
  const FileEncoding utf8 = files.EncodingSoFar(kInputChannel);
  EXPECT_EQ(utf8.encoding, Encoding::kUtf8);
  EXPECT_EQ(utf8.file, "K.CFG");
  EXPECT_EQ(utf8.line, 3);
  EXPECT_EQ(utf8.offset, 9);
  files.ReadLine(kInputChannel, line);
  EXPECT_EQ(files.EncodingSoFar(kInputChannel).encoding, Encoding::kShiftJis);
}

}  // namespace
}  // namespace korva
