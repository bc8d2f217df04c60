#include "lines/line_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/memory_line_files.h"
#include "tests/test_support.h"
#include "text/fatal_error.h"

namespace korva {
namespace {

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
  const PaddedLines replacement("<x>\r\n");
  const auto take_count = [&](std::size_t count) {
    counted += count;
    EXPECT_EQ(counted, at);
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
        walk.Drop(cursor, [&](std::size_t count) -> const PaddedLines& {
          take_count(count);
          return replacement;
        });
      }
      take_count(walk.Finish(cursor));
      EXPECT_EQ(reading.LineNumber(kInputChannel), static_cast<int>(at));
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

}  // namespace
}  // namespace korva
