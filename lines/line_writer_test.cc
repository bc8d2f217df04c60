#include "lines/line_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lines/padded_lines.h"
#include "tests/memory_host.h"
#include "tests/memory_line_files.h"
#include "tests/test_support.h"
#include "text/fatal_error.h"

namespace korva {
namespace {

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

// Lines copied by steps land where two Appends would put the bytes before
// them and them, whatever their length against the steps, and what comes
// next overwrites the padding copied past them. Joins tells the room to
// the last byte and the size of a direct write.
TEST(AppendByStepsTest, WritesWhatTwoAppendsWrite) {
  for (std::size_t size : {0, 1, 2, 63, 64, 65, 127, 128, 129, 200}) {
    SCOPED_TRACE(size);
    MemoryHost host;
    LineWriter writer("OUT.TXT");
    writer.Create(host, nullptr, CallSite::current());
    const std::string lines(size, 's');
    const PaddedLines padded(lines);
    EXPECT_EQ(padded.view(), lines);
    EXPECT_EQ(padded.padded_size() % PaddedLines::kStep, 0u);
    EXPECT_GE(padded.padded_size(), std::max(size, PaddedLines::kStep));
    EXPECT_LT(padded.padded_size(), size + PaddedLines::kStep + (size == 0 ? 1 : 0));
    const std::string before = "kept\r\n";
    ASSERT_TRUE(writer.Joins(before.size() + padded.padded_size()));
    writer.AppendBySteps(before.data(), before.size(), padded);
    writer.AppendBySteps("", 0, padded);
    writer.Append("next\r\n", 6, CallSite::current());
    writer.Close(CallSite::current());
    EXPECT_EQ(host.Written("OUT.TXT"), before + lines + lines + "next\r\n");
  }
  MemoryHost host;
  LineWriter writer("OUT.TXT");
  writer.Create(host, nullptr, CallSite::current());
  EXPECT_TRUE(writer.Joins(LineWriter::kDirectWriteSize - 1));
  EXPECT_FALSE(writer.Joins(LineWriter::kDirectWriteSize));
  const std::string filler(LineWriter::kBufferSize - 100, 'f');
  writer.Append(filler.data(), 60000, CallSite::current());
  writer.Append(filler.data() + 60000, filler.size() - 60000, CallSite::current());
  EXPECT_TRUE(writer.Joins(99));
  EXPECT_FALSE(writer.Joins(100));  // the buffer would be full: it is written
}

TEST(WriteLineTest, WritesCrLfAndRoundTripsLineEnds) {
  MemoryFiles fixture("a\rb\nc\r\nlast");
  auto& [host, files] = fixture;
  files.OpenOutput("OUT.TXT", kOutputChannel);
  TextLine line;
  while (!files.AtEnd(kInputChannel)) {
    files.ReadLine(kInputChannel, line);
    files.WriteLine(kOutputChannel, line);
  }
  files.WriteLine(kOutputChannel, "");
  files.CloseAll();
  EXPECT_EQ(host.Written("OUT.TXT"), "a\r\nb\nc\r\nlast\r\n\r\n");
}

TEST(WriteLineTest, LargeOutputIsWrittenWhole) {
  MemoryFiles fixture;
  auto& [host, files] = fixture;
  files.OpenOutput("OUT.TXT", kOutputChannel);
  std::string line(kMaxTextLine, 'y');
  const int count = 40;  // several buffers' worth
  for (int i = 0; i < count; ++i) files.WriteLine(kOutputChannel, line);
  files.Close(kOutputChannel);
  EXPECT_EQ(host.Written("OUT.TXT").size(), count * (line.size() + 2));
}

TEST(CloseTest, WriteFailureIsReportedWhereTheDataIsFlushed) {
  MemoryFiles fixture;
  auto& [host, files] = fixture;
  host.write_limit = 3;
  files.OpenOutput("OUT.TXT", kOutputChannel);
  files.WriteLine(kOutputChannel, "hello");  // held in the buffer
  try {
    files.CloseAll();
    ADD_FAILURE();
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code(), 61);
  }
}

TEST(CloseTest, AFullDiskRemovesThePartialFile) {
  for (int failure : {61, 25}) {
    MemoryFiles fixture;
    auto& [host, files] = fixture;
    host.write_limit = 3;
    host.write_failure = failure;
    files.OpenOutput("OUT.TXT", kOutputChannel);
    files.WriteLine(kOutputChannel, "hello");
    EXPECT_THROW(files.CloseAll(), FatalError);
    // Gone at once when the disk is full, else with the failed channel.
    EXPECT_FALSE(host.Has("OUT.TXT")) << failure;
    EXPECT_EQ(host.Written("OUT.TXT"), "hel") << failure;
  }
}

}  // namespace
}  // namespace korva
