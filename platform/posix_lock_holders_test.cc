#include "platform/posix_lock_holders.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <string>
#include <vector>

#include "text/messages.h"
#include "text/sentence.h"

namespace korva {
namespace {

// The file looked for: device fe:01 (major 254), inode 10952932.
const dev_t kDevice = makedev(0xfe, 0x01);
constexpr ino_t kInode = 10952932;

struct LocksCase {
  const char* what;
  std::string locks;
  const char* kind;
  pid_t holder;
};

// Only a write lock of the kind asked for, on the very file (device and
// inode both), names a process; a waiter, a reader, a lock of no process
// (-1) or a line cut short names none.
TEST(LockHoldersTest, ProcLocksNamesTheWriterOfThatFileOnly) {
  const std::vector<LocksCase> cases = {
      {"a flock writer", "1: FLOCK  ADVISORY  WRITE 4321 fe:01:10952932 0 EOF\n", "FLOCK", 4321},
      {"among other files' locks",
       "1: POSIX  ADVISORY  WRITE 11 fe:01:77 0 EOF\n"
       "2: FLOCK  ADVISORY  WRITE 12 fe:02:10952932 0 EOF\n"
       "3: FLOCK  ADVISORY  WRITE 13 0e:01:10952932 0 EOF\n"
       "4: FLOCK  ADVISORY  WRITE 14 fe:01:10952932 0 EOF\n",
       "FLOCK", 14},
      {"the waiter is not the holder",
       "1: -> FLOCK  ADVISORY  WRITE 99 fe:01:10952932 0 EOF\n"
       "1: FLOCK  ADVISORY  WRITE 7 fe:01:10952932 0 EOF",
       "FLOCK", 7},
      {"a reader holds no write lock", "1: FLOCK  ADVISORY  READ 5 fe:01:10952932 0 EOF\n", "FLOCK", 0},
      {"another kind", "1: POSIX  ADVISORY  WRITE 5 fe:01:10952932 0 EOF\n", "FLOCK", 0},
      {"an OFD lock of no process", "1: OFDLCK ADVISORY  WRITE -1 fe:01:10952932 0 EOF\n", "OFDLCK", 0},
      {"an OFD lock that names one", "1: OFDLCK ADVISORY  WRITE 321 fe:01:10952932 0 EOF\n", "OFDLCK", 321},
      {"a wider major number", "1: FLOCK  ADVISORY  WRITE 8 103:01:10952932 0 EOF\n", "FLOCK", 0},
      {"a line cut short", "1: FLOCK  ADVISORY  WRITE 8\n", "FLOCK", 0},
      {"nothing locked", "", "FLOCK", 0},
  };
  for (const LocksCase& c : cases) {
    EXPECT_EQ(WriteLockHolderIn(c.locks, c.kind, kDevice, kInode), c.holder) << c.what;
  }
  // A major number past two hex digits is printed in full.
  EXPECT_EQ(WriteLockHolderIn("1: FLOCK  ADVISORY  WRITE 8 103:01:5 0 EOF\n", "FLOCK",
                              makedev(0x103, 0x01), 5),
            8);
}

// Under a minute the age is told in seconds, from one on in whole
// minutes; a lock from the future (the clock set back) is 0 seconds old.
TEST(LockHoldersTest, ADotLocksAgeIsInSecondsThenMinutes) {
  struct Case {
    pid_t pid;
    time_t age;
    std::string sentence;
  } cases[] = {
      {42, 0, Sentence("%1$s is the lock file of process %2$s, there for %3$s seconds.", {"L", "42", "0"})},
      {42, 59, Sentence("%1$s is the lock file of process %2$s, there for %3$s seconds.", {"L", "42", "59"})},
      {42, 60, Sentence("%1$s is the lock file of process %2$s, there for %3$s minutes.", {"L", "42", "1"})},
      {42, 3599, Sentence("%1$s is the lock file of process %2$s, there for %3$s minutes.", {"L", "42", "59"})},
      {42, -5, Sentence("%1$s is the lock file of process %2$s, there for %3$s seconds.", {"L", "42", "0"})},
      {0, 30, Sentence("%1$s is a lock file whose process number cannot be read, there for %2$s seconds.", {"L", "30"})},
      {0, 300, Sentence("%1$s is a lock file whose process number cannot be read, there for %2$s minutes.", {"L", "5"})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DotLockHolder(FileReports(nullptr), "L", c.pid, c.age), c.sentence) << c.pid << " " << c.age;
  }
}

}  // namespace
}  // namespace korva
