/*
 * Checks how input bytes become lines, driving the reader through the channels of a MemoryFiles
 * fixture instead of real files. Most tests put small byte strings through one of a few helpers:
 * one collects lines until the end, one returns the failure code of a fixed number of reads, and
 * one applies the strict ReadRules. The expected lines come from hand-written tables or from a
 * second, byte-at-a-time reader run on the same input. Strict readings are done twice, line by
 * line and with the bulk walk, and must agree both on the text and on the refusal. Several inputs
 * are sized from kBufferSize so that a chosen byte falls just before or after a refill.
 */
#include "lines/line_reader.h"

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

struct ReadCase {
  std::string name;
  std::string bytes;
  std::vector<std::string> lines;
};

// Reads every line of `bytes` the way the passes do: until AtEnd.
std::vector<std::string> ReadAll(const std::string& bytes) {
  // A fixture built from bytes has them open on kInputChannel already, so reading starts without
  // an OpenInput.
  MemoryFiles fixture(bytes);
  auto& [host, files] = fixture;
  std::vector<std::string> lines;
  TextLine line;
  // AtEnd has to be asked before each read, since ReadLine past the last byte fails with 62
  // instead of returning an empty line.
  while (!files.AtEnd(kInputChannel)) {
    files.ReadLine(kInputChannel, line);
    lines.push_back(line);
  }
  return lines;
}

TEST(ReadLineTest, FollowsTheDosLineRules) {
  // A CR right after a kept LF is text, but only that one: in "a\n\r\rb\r" the first CR follows
  // the LF and is kept, the second follows a CR and ends the line, giving "a\n\r" and "b". Inputs
  // with a NUL pass their length, as a string built from a bare literal would stop there.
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
  // Keeps size at the file offset where the next line will start; the 2 is the CR LF that the loop
  // at the end puts after each line.
  auto add = [&](std::string line) {
    size += line.size() + 2;
    lines.push_back(std::move(line));
  };
  while (size + 2 * 1002 < block) add(std::string(1000, 'a'));
  // The loop stops with 1002 to 2004 bytes left, so this unsigned subtraction cannot wrap. Here
  // 260 lines take 260520 bytes and 1623 are left for the b's: their CR lands at offset 262143,
  // the last of the buffer, and the LF at 262144.
  add(std::string(block - 1 - size, 'b'));
  EXPECT_EQ(size, block + 1);
  add("c");
  while (size + 2 * 1002 < 2 * block) add(std::string(1000, 'd'));
  // Starts at offset 522668 and its text runs to 527668, over the second boundary at 524288, so
  // its bytes have to be gathered from two buffers.
  add(std::string(5000, 'e'));
  add("");
  add("f");
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  EXPECT_EQ(ReadAll(bytes), lines);
}

// The line rules written as plainly as possible, one byte at a time.
std::vector<std::string> ReferenceLines(const std::string& bytes) {
  // Without a 0x1A, find gives npos and substr keeps the whole input.
  std::string data = bytes.substr(0, bytes.find('\x1A'));
  std::vector<std::string> lines;
  std::size_t pos = 0;
  // A line begins whenever a byte remains, even one that is then dropped: two NULs alone give one
  // empty line, as they do in the reader.
  while (pos < data.size()) {
    std::string line;
    bool ended = false;
    while (pos < data.size() && !ended) {
      char c = data[pos++];
      if (c == '\0') continue;
      // A CR ends the line unless it follows an LF of the line itself.
      if (c == '\r' && (line.empty() || line.back() != '\n')) {
        ended = true;
        // One LF at most belongs to the CR that ended the line; a second one starts the next line
        // as text.
        if (pos < data.size() && data[pos] == '\n') ++pos;
      } else {
        line.push_back(c);
      }
    }
    // Reached with ended still false when the data ran out, so a last line without a CR is kept
    // too.
    lines.push_back(line);
  }
  return lines;
}

TEST(ReadLineTest, AgreesWithAPlainReaderOnMixedBytes) {
  // Special bytes and TABs at every alignment of the word-at-a-time scan.
  const char alphabet[] = {'a', 'b', '\t', '\r', '\n', '\0', '\x1A', '\x1B', '\x82', '\xA0'};
  // The fixed seed makes each run try the same inputs, so a failing round can be repeated.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // The high half is used because the low bits of a generator that wraps at a power of two
    // repeat after short periods.
    return seed >> 16;
  };
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    // Lengths run from 0 to 79, so some inputs reach past the 64 bytes that one mask word covers.
    std::size_t length = next() % 80;
    for (std::size_t i = 0; i < length; ++i) {
      // Mostly ordinary bytes, so that runs of several words occur.
      unsigned pick = next() % 40;
      // Picks 0 to 9 index the alphabet, a quarter of the bytes; 10 to 39 give the letters 'c' to
      // 'v'. The array has no terminating NUL, so sizeof is exactly its number of entries.
      bytes.push_back(pick < sizeof alphabet ? alphabet[pick] : static_cast<char>('c' + pick % 20));
    }
    EXPECT_EQ(ReadAll(bytes), ReferenceLines(bytes)) << ::testing::PrintToString(bytes);
  }
}

// Makes exactly `reads` reads without asking AtEnd, so that reading past the end can be provoked.
// Returns the code of the FatalError that stopped them, or 0 when all succeeded.
int ReadFailure(const std::string& bytes, int reads) {
  MemoryFiles fixture(bytes);
  auto& [host, files] = fixture;
  TextLine line;
  try {
    for (int i = 0; i < reads; ++i) files.ReadLine(kInputChannel, line);
  } catch (const FatalError& error) {
    return error.code();
  }
  return 0;
}

TEST(ReadLineTest, Failures) {
  EXPECT_EQ(ReadFailure("", 1), 62);
  EXPECT_EQ(ReadFailure("a\r\n", 2), 62);
  // The literal is split because b is a hex digit and would otherwise be taken into the \x escape.
  EXPECT_EQ(ReadFailure("a\r\n\x1A" "b\r\n", 2), 62);
  EXPECT_EQ(ReadFailure(std::string(kMaxTextLine, 'x') + "\r\n", 1), 0);
  EXPECT_EQ(ReadFailure(std::string(kMaxTextLine + 1, 'x') + "\r\n", 1), 5);
  // The LF ends nothing and counts as text, so it is the byte over the limit; the line fails
  // before its CR is looked at.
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
    // Room for the text once CR LF is set aside. The filler comes to 262 lines of 998 bytes and
    // one of 42, 262044 bytes in all, so the line under test starts exactly 100 bytes before the
    // buffer's end.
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
          // The filler lines must be read first, so the failure is due on the read after the last
          // of them.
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
  // The cases below place their 0x1A by this size, so the test stops here if the buffer size
  // changes.
  ASSERT_EQ(full.size(), LineFiles::kBufferSize);
  const std::string short_by_one = full.substr(1);
  // A 0x1A met between lines is reported on the line that would have come next, one above the
  // count of lines read; inside a line it is reported on that line, already counted. When it is
  // the last byte of the first buffer, the byte after it is not loaded yet, and the file's size
  // tells that something follows.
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
    while (!files.AtEnd(kInputChannel)) files.ReadLine(kInputChannel, line);
    EXPECT_EQ(files.LineNumber(kInputChannel), c.lines);
    EXPECT_EQ(files.NulsDropped(kInputChannel), c.nuls);
    EXPECT_EQ(files.EndMarkLineWithTextAfter(kInputChannel), c.end_mark_line);
    files.CloseAll();
    EXPECT_EQ(files.LineNumber(kInputChannel), 0);  // a channel not open
  }
}

TEST(AtEndTest, DoesNotConsume) {
  MemoryFiles fixture("a\r\nb");
  auto& [host, files] = fixture;
  TextLine line;
  EXPECT_FALSE(files.AtEnd(kInputChannel));
  EXPECT_FALSE(files.AtEnd(kInputChannel));
  files.ReadLine(kInputChannel, line);
  EXPECT_EQ(line, "a");
  EXPECT_FALSE(files.AtEnd(kInputChannel));
  files.ReadLine(kInputChannel, line);
  EXPECT_EQ(line, "b");
  EXPECT_TRUE(files.AtEnd(kInputChannel));
  // Length is the size of the whole file, not what is left: everything has been read by now.
  EXPECT_EQ(files.Length(kInputChannel), 4);
}

// How a reading under ReadRules ended: the lines read (or copied, by the
// bulk copy where it takes them, as the message pass does), and for a
// failure its number, file, detail and the line of the refusal.
struct StrictReading {
  // After a bulk reading this holds a single element, the whole output file.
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
  // A count of 0 tells the caller that the next line is not one the walk can take.
  return walk.Finish(cursor);
}

StrictReading ReadStrictly(const std::string& bytes, std::optional<FileEncoding> partner,
                           bool bulk) {
  MemoryFiles fixture(bytes);
  auto& [host, files] = fixture;
  // The rules have to be set before the first read, as that read already scans the buffer for a
  // byte-order mark.
  files.SetReadRules(kInputChannel, {.keep_every_byte = true, .mixed_with = partner});
  files.OpenOutput("OUT.TXT", kOutputChannel);
  StrictReading reading;
  try {
    while (!files.AtEnd(kInputChannel)) {
      // When the walk takes nothing, the line is read singly below. That keeps the loop moving
      // past a line the walk leaves alone, such as one split by a refill.
      if (bulk && WalkEveryLine(files) > 0) continue;
      reading.lines.emplace_back(files.ReadLine(kInputChannel));
      files.CopyLine(kInputChannel, kOutputChannel);
    }
    files.CloseAll();
    // Walked lines never pass through reading.lines, so the output file is compared instead,
    // replacing the few lines that were read singly.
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

// The empty detail is what marks a case as one to be read whole.
StrictCase Reads(std::string name, std::string bytes, std::vector<std::string> lines) {
  return {std::move(name), std::move(bytes), std::move(lines), "", 0};
}

StrictCase Refuses(std::string name, std::string bytes, std::string detail, int line) {
  return {std::move(name), std::move(bytes), {}, std::move(detail), line};
}

// Runs one case both ways. `file` is the file the failure must name, which is the partner when
// that is the UTF-8 one.
void ExpectStrictReading(const StrictCase& c, std::optional<FileEncoding> partner,
                         const std::string& file = "IN.TXT") {
  for (bool bulk : {false, true}) {
    SCOPED_TRACE(c.name + (bulk ? ", copied in bulk" : ""));
    StrictReading reading = ReadStrictly(c.bytes, partner, bulk);
    if (c.detail.empty()) {
      EXPECT_EQ(reading.code, 0) << reading.detail;
      // The output ends every line in CR LF, even a last line that had no CR in the input.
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
  // Ten bytes more than a buffer, so the check for text after the 0x1A must go on over a refill.
  // With "a\r\n\x1A" before it, the x stands at offset 4 + 262154 = 262158, which is byte
  // kBufferSize + 15.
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
           // The two lines before take bytes 1 to 6 and "cd" 7 and 8, so the first byte of the
           // character is byte 9.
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
  // Counted from 0 in the file, with the dropped NUL included: 3 bytes for the first line, 4 for
  // the second, then "cd".
  EXPECT_EQ(utf8.offset, 9);
  files.ReadLine(kInputChannel, line);
  EXPECT_EQ(files.EncodingSoFar(kInputChannel).encoding, Encoding::kShiftJis);
}

}  // namespace
}  // namespace korva
