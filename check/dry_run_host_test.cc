#include "check/dry_run_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/outcome.h"
#include "ground/dos_errors.h"
#include "tests/memory_host.h"

namespace korva {
namespace {

std::string ReadAll(InputFile& file) {
  std::string bytes;
  char buffer[4];
  for (;;) {
    std::size_t count = 0;
    EXPECT_EQ(file.Read(buffer, sizeof buffer, &count), 0);
    if (count == 0) return bytes;
    bytes.append(buffer, count);
  }
}

// A whole replace through the dry-run host: the message file opened to be
// replaced, a work file made for it, written, closed and put in its place.
// Returns the first failure.
int ReplaceThrough(Host& host, const std::string& bytes) {
  std::unique_ptr<InputFile> input;
  if (int code = host.OpenInput("MAIL.TXT", InputLock::kReplaced, &input)) return code;
  const std::shared_ptr<HeldFile> held = input->Held();
  if (!held) return err::kFileNotFound;
  std::unique_ptr<OutputFile> work;
  if (int code = host.CreateOutput("MAIL.tmp", held, &work)) return code;
  if (int code = work->Write(bytes.data(), bytes.size())) return code;
  if (int code = work->Close()) return code;
  input.reset();
  return work->Replace(*held);
}

// Nothing reaches the disk: the work file is never made, its bytes go to
// standard output or nowhere, the replace leaves the message file as it
// was, and every input is opened without a lock.
TEST(DryRunHostTest, ChangesNothingAndLocksNothing) {
  for (DryRunHost::Mode mode : {DryRunHost::Mode::kShow, DryRunHost::Mode::kSilent}) {
    const bool shown = mode == DryRunHost::Mode::kShow;
    SCOPED_TRACE(shown ? "shown" : "silent");
    MemoryHost real;
    real.Put("MAIL.TXT", "old\r\n");
    real.Find("MAIL.TXT")->locked = true;  // another program is writing it
    DryRunHost dry(real, mode);
    EXPECT_EQ(ReplaceThrough(dry, "new\r\n"), 0);
    EXPECT_EQ(real.Bytes("MAIL.TXT"), "old\r\n");
    EXPECT_FALSE(real.Has("MAIL.tmp"));
    EXPECT_EQ(real.replacements, 0);
    EXPECT_EQ(real.shown, shown ? "new\r\n" : "");
    ASSERT_EQ(real.inputs_opened.size(), 1u);
    EXPECT_EQ(real.inputs_opened[0].lock, InputLock::kNone);
    EXPECT_TRUE(real.write_sizes.empty());
  }
}

// The message file opened to be replaced is held by nothing, but tells
// what it was when opened and, asked, where its links lead now.
TEST(DryRunHostTest, TheFileItWouldReplaceIsHeldByNothing) {
  MemoryHost real;
  real.Put("MAIL.TXT", "old\r\n");
  DryRunHost dry(real, DryRunHost::Mode::kSilent);
  std::unique_ptr<InputFile> input;
  ASSERT_EQ(dry.OpenInput("MAIL.TXT", InputLock::kReplaced, &input), 0);
  EXPECT_EQ(ReadAll(*input), "old\r\n");
  const std::shared_ptr<HeldFile> held = input->Held();
  ASSERT_TRUE(held);
  EXPECT_TRUE(held->identity().UnchangedSince(input->identity()));
  real.lookups.clear();
  std::string end;
  EXPECT_EQ(held->FollowLinks(&end), 0);
  EXPECT_EQ(end, "MAIL.TXT");
  EXPECT_EQ(real.lookups, std::vector<std::string>{"FollowLinks MAIL.TXT"});

  std::unique_ptr<InputFile> shared;
  ASSERT_EQ(dry.OpenInput("MAIL.TXT", InputLock::kShared, &shared), 0);
  EXPECT_FALSE(shared->Held());
}

// Shown, the work file's bytes go to standard output: an input that is
// that very file would be read as it grows, and gives 55. Silent, nothing
// is written, and it is read as any other.
TEST(DryRunHostTest, AnInputThatIsStandardOutputGives55OnlyWhenShown) {
  for (DryRunHost::Mode mode : {DryRunHost::Mode::kShow, DryRunHost::Mode::kSilent}) {
    const bool shown = mode == DryRunHost::Mode::kShow;
    SCOPED_TRACE(shown ? "shown" : "silent");
    MemoryHost real;
    real.Put("MAIL.TXT", "old\r\n");
    real.Put("OUT.TXT", "");
    real.output_file = "mail.txt";
    DryRunHost dry(real, mode);
    std::unique_ptr<InputFile> input;
    EXPECT_EQ(dry.OpenInput("MAIL.TXT", InputLock::kReplaced, &input),
              shown ? err::kFileAlreadyOpen : 0);
    EXPECT_EQ(input != nullptr, !shown);
    real.output_file = "OUT.TXT";
    EXPECT_EQ(dry.OpenInput("MAIL.TXT", InputLock::kReplaced, &input), 0);
  }
}

// What a name is and where it leads come from the real host; the work
// file "created" has the identity its name has there, so that one named
// like an open file is refused as in a real run.
TEST(DryRunHostTest, PassesNamesThroughToTheRealHost) {
  MemoryHost real;
  real.Put("dir\\Mail.Txt", "x");
  DryRunHost dry(real, DryRunHost::Mode::kSilent);
  FileIdentity identity;
  ASSERT_EQ(dry.Identify("DIR\\MAIL.TXT", &identity), 0);
  EXPECT_TRUE(identity.exists);
  EXPECT_EQ(dry.LeafOnDisk("DIR\\MAIL.TXT"), "Mail.Txt");
  std::unique_ptr<OutputFile> work;
  ASSERT_EQ(dry.CreateOutput("dir\\MAIL.TXT", nullptr, &work), 0);
  EXPECT_TRUE(work->identity().SameFileAs(identity));
  EXPECT_EQ(real.Bytes("DIR\\MAIL.TXT"), "x");
  EXPECT_EQ(dry.CreateOutput("", nullptr, &work), err::kBadFileName);
  std::unique_ptr<InputFile> input;
  EXPECT_EQ(dry.OpenInput("NONE.TXT", InputLock::kReplaced, &input), err::kFileNotFound);
  EXPECT_EQ(input, nullptr);
}

// Shown, the screen text and the lines for people go to standard error,
// one line at a time; silent, nowhere. No key is ever waited for.
TEST(DryRunHostTest, TheScreenGoesToStandardErrorOrNowhere) {
  for (DryRunHost::Mode mode : {DryRunHost::Mode::kShow, DryRunHost::Mode::kSilent}) {
    const bool shown = mode == DryRunHost::Mode::kShow;
    SCOPED_TRACE(shown ? "shown" : "silent");
    MemoryHost real;
    real.interactive = true;
    real.SetConventions(kConventions);  // as the driver tells them
    DryRunHost dry(real, mode);
    EXPECT_EQ(dry.Show("\r\nbanner\r\n\r\nlast"), 0);
    EXPECT_EQ(dry.ShowText("one\ntwo\n"), 0);
    EXPECT_EQ(dry.ShowScreenText("screen\n"), 0);
    dry.ShowErrorLine("error");
    EXPECT_EQ(real.errors, shown ? "\nbanner\n\nlast\none\ntwo\nscreen\nerror\n" : "");
    EXPECT_EQ(real.shown, "");
    EXPECT_FALSE(dry.Interactive());
    dry.WaitForKey();
    EXPECT_EQ(real.keys_waited, 0);
  }
}

}  // namespace
}  // namespace korva
