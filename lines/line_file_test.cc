#include "lines/line_file.h"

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

// Each way has its channel type: reading on an output channel, writing on
// an input one or passing a bare number does not compile.
template <typename Channel>
concept ReadsOn = requires(LineFiles& files, Channel channel) { files.ReadLine(channel); };
template <typename Channel>
concept WritesOn = requires(LineFiles& files, Channel channel) { files.WriteLine(channel, ""); };
template <typename From, typename To>
concept CopiesFrom = requires(LineFiles& files, From from, To to) { files.CopyLine(from, to); };
static_assert(ReadsOn<InputChannel> && !ReadsOn<OutputChannel> && !ReadsOn<int>);
static_assert(WritesOn<OutputChannel> && !WritesOn<InputChannel> && !WritesOn<int>);
static_assert(CopiesFrom<InputChannel, OutputChannel> && !CopiesFrom<OutputChannel, InputChannel>);

// A channel that is not open, or that holds the other way's file, fails
// where it is used, with 52; so does a number beyond the channels.
TEST(ChannelTest, AChannelNotOpenFailsWhereItIsUsed) {
  const auto code = [](const std::function<void(LineFiles&)>& use) {
    MemoryFiles fixture;
    auto& [host, files] = fixture;
    host.Put("IN.TXT", "a\r\n");
    files.OpenInput("IN.TXT", kInputChannel);
    try {
      use(files);
    } catch (const FatalError& error) {
      return error.code();
    }
    return 0;
  };
  EXPECT_EQ(code([](LineFiles& f) { f.ReadLine(kInputChannel); }), 0);
  EXPECT_EQ(code([](LineFiles& f) { f.WriteLine(kOutputChannel, "x"); }), 52);
  EXPECT_EQ(code([](LineFiles& f) { f.ReadLine(InputChannel{2}); }), 52);
  EXPECT_EQ(code([](LineFiles& f) { f.WriteLine(OutputChannel{1}, "x"); }), 52);
  EXPECT_EQ(code([](LineFiles& f) { f.ReadLine(InputChannel{3}); }), 52);
  EXPECT_EQ(code([](LineFiles& f) { f.ReadLine(InputChannel{0}); }), 52);
  EXPECT_EQ(code([](LineFiles& f) { f.CopyLine(kInputChannel, kOutputChannel); }), 52);
  // The facts of a reading are 0 for a channel not open.
  EXPECT_EQ(code([](LineFiles& f) {
              if (f.LineNumber(InputChannel{2}) != 0 || f.LineNumber(InputChannel{3}) != 0) {
                throw FatalError(1, CallSite::current());
              }
            }),
            0);
}

int OpenFailure(LineFiles& files, const std::string& name, bool output) {
  try {
    if (output) {
      files.OpenOutput(name, kOutputChannel);
    } else {
      files.OpenInput(name, kInputChannel);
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

TEST(RenameFileTest, RefusesOpenFilesAndReplacesInOneStep) {
  MemoryFiles fixture;
  auto& [host, files] = fixture;
  host.Put("MAIL.TXT", "old\r\n");
  const HeldFile* held = files.OpenInput("MAIL.TXT", kInputChannel, InputLock::kReplaced);
  ASSERT_NE(held, nullptr);
  files.OpenOutput("MAIL.tmp", kOutputChannel, held);
  files.WriteLine(kOutputChannel, "new");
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
    const HeldFile* held = files.OpenInput("MAIL.TXT", kInputChannel, InputLock::kReplaced);
    files.OpenOutput("MAIL.tmp", kOutputChannel, held);
    files.WriteLine(kOutputChannel, "new");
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
  const HeldFile* mail = files.OpenInput("MAIL.TXT", kInputChannel, InputLock::kReplaced);
  files.OpenOutput("MAIL.tmp", kOutputChannel, mail);
  files.CloseAll();
  const HeldFile* other = files.OpenInput("OTHER.TXT", kInputChannel, InputLock::kReplaced);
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
  first.OpenOutput("MAIL.tmp", kOutputChannel);
  first.WriteLine(kOutputChannel, "first");
  first.CloseAll();
  LineFiles second(host);
  try {
    second.OpenOutput("mail.TMP", kOutputChannel);
    ADD_FAILURE();
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code(), 70);
  }
  EXPECT_EQ(host.Bytes("MAIL.tmp"), "first\r\n");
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
      {"open a missing file", [](LineFiles& f) { f.OpenInput("NONE.TXT", kInputChannel); }, 53, "NONE.TXT"},
      {"read past the end",
       [](LineFiles& f) {
         TextLine line;
         f.OpenInput("in.txt", kInputChannel);
         f.ReadLine(kInputChannel, line);
         f.ReadLine(kInputChannel, line);
       },
       62, "in.txt"},
      {"a line too long",
       [](LineFiles& f) {
         TextLine line;
         f.OpenInput("LONG.TXT", kInputChannel);
         f.ReadLine(kInputChannel, line);
       },
       5, "LONG.TXT"},
      {"create the open file",
       [](LineFiles& f) {
         f.OpenInput("IN.TXT", kInputChannel);
         f.OpenOutput("in.txt", kOutputChannel);
       },
       55, "in.txt"},
      {"write to a full disk",
       [](LineFiles& f) {
         f.OpenOutput("OUT.TXT", kOutputChannel);
         f.WriteLine(kOutputChannel, "more than the limit");
         f.CloseAll();
       },
       61, "OUT.TXT"},
      {"replace a read-only file",
       [](LineFiles& f) {
         const HeldFile* held = f.OpenInput("RO.TXT", kInputChannel, InputLock::kReplaced);
         f.OpenOutput("OUT.TXT", kOutputChannel, held);
         f.CloseAll();
         f.RenameFile("OUT.TXT", *held);
       },
       75, "RO.TXT"},
      {"no file at all", [](LineFiles& f) { f.WriteLine(kOutputChannel, "x"); }, 52, ""},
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

}  // namespace
}  // namespace korva
