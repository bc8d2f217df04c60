// The mark by which a run recognises what a killed run left.
//
// Before its work file gets a name, a run writes into its own dot-lock,
// after the process id on line 1, one line naming that work file (device,
// inode, and a value that changes when the inode number is used again)
// and the message file as it was opened (device, inode, size, modification
// time). A run that finds the dot-lock stale, under its flock, reads the
// line back: a file at the work file's name that is the marked one was
// left by the killed run and holds nothing that exists nowhere else.
// Where no such value exists, no mark is written, and a work file left
// behind stays someone's.
#ifndef KORVA_PLATFORM_POSIX_RUN_MARK_H_
#define KORVA_PLATFORM_POSIX_RUN_MARK_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korva {

// What tells an inode apart from a later one of the same number: its
// birth time where the file system keeps one, else its generation.
struct InodeVersion {
  char kind = 0;  // 'b' birth time, 'g' generation
  std::int64_t seconds = 0;      // or the generation
  std::int64_t nanoseconds = 0;  // 0 for a generation

  bool operator==(const InodeVersion&) const = default;
};

struct RunMark {
  std::uint64_t work_device = 0;
  std::uint64_t work_inode = 0;
  InodeVersion work_version;
  std::uint64_t file_device = 0;
  std::uint64_t file_inode = 0;
  std::int64_t file_size = 0;
  std::int64_t file_modified = 0;  // nanoseconds since the epoch
};

// The version of the inode open on `fd`, as its file system gives it:
// none where it keeps neither a birth time (statx, STATX_BTIME, not zero)
// nor a generation.
std::optional<InodeVersion> VersionOf(int fd);

// The mark of the work file open on `work` (described by `work_info`) for
// the message file `read`; none where the work file's inode has no version.
std::optional<RunMark> MarkFor(int work, const struct stat& work_info, const struct stat& read);

// The mark's line, ended by LF.
std::string MarkLine(const RunMark& mark);

// The mark on the second line of a dot-lock's content; none when that
// line is missing or not a whole mark.
std::optional<RunMark> MarkIn(std::string_view lock_content);

// Whether the file open on `fd` is the marked work file.
bool IsMarkedWorkFile(const RunMark& mark, int fd);

// Whether `info` is the message file as the marked run opened it.
bool IsMarkedMessageFile(const RunMark& mark, const struct stat& info);

}  // namespace korva

#endif  // KORVA_PLATFORM_POSIX_RUN_MARK_H_
