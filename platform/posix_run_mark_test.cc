#include "platform/posix_run_mark.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/scratch_dir.h"

namespace korva {
namespace {

RunMark SomeMark(char kind) {
  RunMark mark;
  mark.work_device = 2049;
  mark.work_inode = 1234567;
  mark.work_version = {kind, 1798866135, kind == 'b' ? 154823857 : 0};
  mark.file_device = 2049;
  mark.file_inode = 7654321;
  mark.file_size = 22;
  mark.file_modified = 1798866135154823857;
  return mark;
}

bool SameMark(const RunMark& a, const RunMark& b) {
  return a.work_device == b.work_device && a.work_inode == b.work_inode &&
         a.work_version == b.work_version && a.file_device == b.file_device &&
         a.file_inode == b.file_inode && a.file_size == b.file_size &&
         a.file_modified == b.file_modified;
}

// The line reads back as written, at both ends of every number's range,
// after the process id other lockers read from line 1.
TEST(RunMarkTest, TheLineReadsBackAfterTheProcessId) {
  RunMark largest = SomeMark('g');
  largest.work_device = largest.work_inode = std::numeric_limits<std::uint64_t>::max();
  largest.file_device = largest.file_inode = std::numeric_limits<std::uint64_t>::max();
  largest.file_size = largest.file_modified = std::numeric_limits<std::int64_t>::max();
  largest.work_version.seconds = std::numeric_limits<std::int64_t>::max();
  RunMark smallest;
  smallest.work_version = {'b', 0, 1};
  smallest.file_modified = std::numeric_limits<std::int64_t>::min();  // before the epoch
  for (const RunMark& mark : {SomeMark('b'), SomeMark('g'), largest, smallest}) {
    const std::string content = "4242\n" + MarkLine(mark);
    const std::optional<RunMark> read = MarkIn(content);
    ASSERT_TRUE(read.has_value()) << content;
    EXPECT_TRUE(SameMark(*read, mark)) << content;
  }
}

// Anything but a whole mark on line 2 is no mark: the lock of another
// locker, a line cut off by a kill during its write, a changed format.
TEST(RunMarkTest, AnythingButAWholeMarkIsNone) {
  const std::string line = MarkLine(SomeMark('b'));
  const std::vector<std::string> contents = {
      "",
      "4242\n",
      "4242",
      line,                                  // no process id line before it
      "4242\n" + line.substr(0, line.size() - 1),  // no LF: cut off
      "4242\n" + line.substr(0, 20) + "\n",
      "4242\n" + line.substr(0, line.size() - 1) + " 7\n",  // a field too many
      "4242\nkorva98-work 1 2 x 3 4 file 5 6 7 8\n",       // an unknown version kind
      "4242\nkorva98-work 1 2 b 3 4 file 5 6 7\n",         // a field missing
      "4242\nkorva98-work 1 -2 b 3 4 file 5 6 7 8\n",      // a negative inode
      "4242\nsomething else entirely\n",
  };
  for (const std::string& content : contents) {
    EXPECT_FALSE(MarkIn(content).has_value()) << content;
  }
}

// A work file is the marked one only while it is the very inode: the same
// number given to a later file (another birth) is not.
TEST(RunMarkTest, OnlyTheVeryInodeIsTheMarkedWorkFile) {
  ScratchDir dir;
  dir.Put("work", "w");
  dir.Put("message", "m");
  const int work = open((dir / "work").c_str(), O_RDONLY);
  ASSERT_GE(work, 0);
  struct stat work_info, message_info;
  ASSERT_EQ(fstat(work, &work_info), 0);
  ASSERT_EQ(stat((dir / "message").c_str(), &message_info), 0);
  std::optional<RunMark> mark = MarkFor(work, work_info, message_info);
  if (!mark) {
    close(work);
    GTEST_SKIP() << "this file system keeps no inode version";
  }
  EXPECT_TRUE(IsMarkedWorkFile(*mark, work));
  EXPECT_TRUE(IsMarkedMessageFile(*mark, message_info));
  RunMark reborn = *mark;
  reborn.work_version.nanoseconds += 1;
  EXPECT_FALSE(IsMarkedWorkFile(reborn, work));
  RunMark elsewhere = *mark;
  elsewhere.work_inode += 1;
  EXPECT_FALSE(IsMarkedWorkFile(elsewhere, work));
  // The message file changed since: another size or time.
  struct stat grown = message_info;
  grown.st_size += 1;
  EXPECT_FALSE(IsMarkedMessageFile(*mark, grown));
  struct stat touched = message_info;
  touched.st_mtim.tv_nsec ^= 1;
  EXPECT_FALSE(IsMarkedMessageFile(*mark, touched));
  close(work);
}

}  // namespace
}  // namespace korva
