/*
 * Runs LineFiles over an in-memory host and checks the lines it reads, the bytes it writes and the
 * code carried by each expected FatalError. Files are opened on numbered channels, 1 for input and
 * 2 for output throughout. Reading goes through two helpers: ReadAll asks AtEnd before each read
 * and collects the lines, while ReadFailure makes a fixed number of reads without asking, so it
 * can run past the end and return the code. ReferenceLines is a second, bytewise reader that
 * serves as the model for pseudo-random input. Written lines sit in a buffer, so tests close the
 * channel before they look at the output bytes.
 */
#include "text/line_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/memory_host.h"
#include "text/fatal_error.h"

namespace korva {
namespace {

// One input and the lines expected from it, without their line ends.
struct ReadCase {
  std::string name;
  std::string bytes;
  std::vector<std::string> lines;
};

// Reads every line of `bytes` the way the passes do: until AtEnd.
std::vector<std::string> ReadAll(const std::string& bytes) {
  MemoryHost host;
  host.Put("IN.TXT", bytes);
  LineFiles files(host);
  files.OpenInput("IN.TXT", 1);
  std::vector<std::string> lines;
  TextLine line;
  while (!files.AtEnd(1)) {
    // The same TextLine serves each call, and a read replaces what the previous one left in it.
    files.ReadLine(1, line);
    lines.push_back(line);
  }
  return lines;
}

TEST(ReadLineTest, FollowsTheDosLineRules) {
  // A CR ends the line and takes one directly following LF with it; a lone LF is ordinary text,
  // and a CR right after such an LF is text too. In "a\n\r\rb\r" the first CR follows the LF and
  // is kept, the second follows a CR and ends the line, giving "a\n\r" and "b". Strings holding
  // NUL need an explicit length, or they would stop at the NUL. The literal after \x1A is split
  // because a hex escape would otherwise absorb the letters c and d.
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
  // The 2 accounts for the CR LF that is appended to each line when the bytes are joined below, so
  // size is always the offset where the next line starts.
  auto add = [&](std::string line) {
    size += line.size() + 2;
    lines.push_back(std::move(line));
  };
  while (size + 2 * 1002 < block) add(std::string(1000, 'a'));
  // The loop above stops with 1003 to 2004 bytes left in the block, so this length cannot go below
  // zero. The text then fills the block up to its last byte, which is the CR. With a block of
  // 262144, 260 lines take 260520 bytes and this one gets 1623.
  add(std::string(block - 1 - size, 'b'));
  EXPECT_EQ(size, block + 1);
  add("c");
  while (size + 2 * 1002 < 2 * block) add(std::string(1000, 'd'));
  // At most 2004 bytes remain before the second boundary, so 5000 bytes are sure to cross it.
  add(std::string(5000, 'e'));
  add("");
  add("f");
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  EXPECT_EQ(ReadAll(bytes), lines);
}

// The line rules written as plainly as possible, one byte at a time.
std::vector<std::string> ReferenceLines(const std::string& bytes) {
  // Without a 0x1A, find returns npos and substr keeps the whole input.
  std::string data = bytes.substr(0, bytes.find('\x1A'));
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < data.size()) {
    std::string line;
    bool ended = false;
    while (pos < data.size() && !ended) {
      char c = data[pos++];
      // Skipped before the CR test, so line.back() is the last byte kept: LF, NUL, CR still counts
      // as a CR after an LF. An input of NULs alone still yields one empty line, because the outer
      // loop was entered.
      if (c == '\0') continue;
      // A CR ends the line unless it follows an LF of the line itself.
      if (c == '\r' && (line.empty() || line.back() != '\n')) {
        ended = true;
        // Only an LF directly after the CR is taken; with a NUL between them, the LF starts the
        // next line.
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
  // The fixed seed gives the same inputs on each run, so a failing round can be repeated.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // The upper half is used because the low bits of such a generator repeat after short periods.
    return seed >> 16;
  };
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    std::size_t length = next() % 80;
    for (std::size_t i = 0; i < length; ++i) {
      // Mostly ordinary bytes, so that runs of several words occur.
      unsigned pick = next() % 40;
      // Picks 0 to 9 choose from the alphabet and 10 to 39 give letters from c to v, so about one
      // byte in five is a special one.
      bytes.push_back(pick < sizeof alphabet ? alphabet[pick] : static_cast<char>('c' + pick % 20));
    }
    EXPECT_EQ(ReadAll(bytes), ReferenceLines(bytes)) << ::testing::PrintToString(bytes);
  }
}

// Returns the code of the first read that fails, or 0 if all succeed. Opening happens outside the
// try block, so an open error would escape to the caller.
int ReadFailure(const std::string& bytes, int reads) {
  MemoryHost host;
  host.Put("IN.TXT", bytes);
  LineFiles files(host);
  files.OpenInput("IN.TXT", 1);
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
  // The LF does not end the line, so it counts as text and is the one byte over the limit.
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
    // Leaves space for the CR LF of this line, so the filler ends exactly at filler_size; the
    // remainder must be at least 2 bytes for this. With 262044 bytes to fill, 262 lines of 1000
    // bytes leave 44, and the last line gets 42 characters.
    std::size_t room = filler_size - filler_bytes.size() - 2;
    filler.push_back(std::string(std::min<std::size_t>(998, room), 'f'));
    filler_bytes += filler.back() + "\r\n";
  }
  for (std::size_t length : {32766u, 32767u, 32768u}) {
    for (bool after_filler : {false, true}) {
      const std::string line(length, 'x');
      for (std::string end : {"\r\nnext\r\n", "\rnext\r", ""}) {
        SCOPED_TRACE(testing::Message() << length << (after_filler ? " across a buffer end " : " ")
                                        << testing::PrintToString(end));
        const std::string bytes = (after_filler ? filler_bytes : "") + line + end;
        if (length > kMaxTextLine) {
          // The filler lines have to be read first, so the long line is reached by the read after
          // them.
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

// The values expected once all lines have been read. The field end_mark_line is 0 when there is no
// 0x1A or nothing follows it.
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
  // The cases below place 0x1A relative to the end of the first buffer, so they hold only for a
  // buffer of 256 * 1024 bytes.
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
    MemoryHost host;
    host.Put("IN.TXT", c.bytes);
    LineFiles files(host);
    files.OpenInput("IN.TXT", 1);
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
  MemoryHost host;
  host.Put("IN.TXT", "a\r\nb");
  LineFiles files(host);
  files.OpenInput("IN.TXT", 1);
  TextLine line;
  EXPECT_FALSE(files.AtEnd(1));
  EXPECT_FALSE(files.AtEnd(1));
  files.ReadLine(1, line);
  EXPECT_EQ(line, "a");
  EXPECT_FALSE(files.AtEnd(1));
  files.ReadLine(1, line);
  EXPECT_EQ(line, "b");
  EXPECT_TRUE(files.AtEnd(1));
  // The length is the file's size in bytes, line end included, and reading to the end does not
  // change it.
  EXPECT_EQ(files.Length(1), 4);
}

TEST(WriteLineTest, WritesCrLfAndRoundTripsLineEnds) {
  MemoryHost host;
  host.Put("IN.TXT", "a\rb\nc\r\nlast");
  LineFiles files(host);
  files.OpenInput("IN.TXT", 1);
  files.OpenOutput("OUT.TXT", 2);
  TextLine line;
  while (!files.AtEnd(1)) {
    files.ReadLine(1, line);
    files.WriteLine(2, line);
  }
  // An empty line is written as a bare CR LF, which makes the second pair at the end of the
  // expected bytes. "last" gains a line end it did not have in the input.
  files.WriteLine(2, "");
  files.CloseAll();
  EXPECT_EQ(host.Bytes("OUT.TXT"), "a\r\nb\nc\r\nlast\r\n\r\n");
}

TEST(WriteLineTest, LargeOutputIsWrittenWhole) {
  MemoryHost host;
  LineFiles files(host);
  files.OpenOutput("OUT.TXT", 2);
  std::string line(kMaxTextLine, 'y');
  const int count = 40;  // several buffers' worth
  for (int i = 0; i < count; ++i) files.WriteLine(2, line);
  files.Close(2);
  // The total shows a buffer that was lost or written twice at a flush.
  EXPECT_EQ(host.Bytes("OUT.TXT").size(), count * (line.size() + 2));
}

// Takes the caller's LineFiles, so a channel opened by one call stays open for the next and the
// order of calls matters. Returns 0 on success.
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
  MemoryHost host;
  host.Put("MAIL.TMP", "x\r\n");
  LineFiles files(host);
  EXPECT_EQ(OpenFailure(files, "NONE.TXT", false), 53);
  EXPECT_EQ(OpenFailure(files, "", false), 52);
  // Succeeds on channel 1, so the two failed opens before it did not occupy the channel.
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
  MemoryHost host;
  // "hello" with its CR LF is 7 bytes, more than the host accepts.
  host.write_limit = 3;
  LineFiles files(host);
  files.OpenOutput("OUT.TXT", 2);
  // Stands outside the try block, so an error raised already here would fail the test.
  files.WriteLine(2, "hello");  // held in the buffer
  try {
    files.CloseAll();
    ADD_FAILURE();
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code(), 61);
  }
}

TEST(RenameFileTest, RefusesOpenFilesAndReplacesInOneStep) {
  MemoryHost host;
  host.Put("MAIL.TXT", "old\r\n");
  LineFiles files(host);
  files.OpenInput("MAIL.TXT", 1);
  files.OpenOutput("MAIL.tmp", 2);
  files.WriteLine(2, "new");
  // Both files are still open, so the rename is refused; the same call succeeds after CloseAll.
  EXPECT_THROW(files.RenameFile("MAIL.tmp", "MAIL.TXT"), FatalError);
  files.CloseAll();
  files.RenameFile("MAIL.tmp", "MAIL.TXT");
  EXPECT_EQ(host.Bytes("MAIL.TXT"), "new\r\n");
  EXPECT_FALSE(host.Has("MAIL.tmp"));
}

// The failure names the file the operation worked on, for the line on
// standard error.
TEST(FailureFileTest, EveryFileOperationNamesItsFile) {
  // The expected file is the name as the caller spelled it: "in.txt" opens IN.TXT, yet the error
  // says "in.txt".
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
         // The error carries the name asked for here, not the spelling channel 1 was opened with.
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
         f.OpenInput("RO.TXT", 1);
         f.OpenOutput("OUT.TXT", 2);
         // Both files must be closed, or the rename would be refused for that reason instead.
         // Nothing was written, so the write limit plays no part, and the error names the target
         // rather than the source.
         f.CloseAll();
         f.RenameFile("OUT.TXT", "RO.TXT");
       },
       75, "RO.TXT"},
      {"no file at all", [](LineFiles& f) { f.WriteLine(2, "x"); }, 52, ""},
  };
  for (const Case& c : cases) {
    // A new host and LineFiles for each case keep open channels and changed files from reaching
    // the next one.
    MemoryHost host;
    host.Put("IN.TXT", "x\r\n");
    // One character over the limit and no line end, so the length alone causes the failure.
    host.Put("LONG.TXT", std::string(kMaxTextLine + 1, 'x'));
    host.Put("RO.TXT", "x\r\n");
    host.Find("RO.TXT")->read_only = true;
    host.write_limit = 4;
    LineFiles files(host);
    try {
      c.operation(files);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.code(), c.code) << c.name;
      EXPECT_EQ(error.file(), c.file) << c.name;
    }
  }
}

}  // namespace
}  // namespace korva
