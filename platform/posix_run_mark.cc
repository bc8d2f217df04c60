/*
 * Gathers, prints, parses and compares the record that ties a work file to its message file.
 * MarkFor and IsMarkedWorkFile both take the inode's version from VersionOf, so the stored and the
 * compared value are chosen in the same order. MarkLine and MarkIn share the field order and the
 * fixed words, and must change together.
 */
#include "platform/posix_run_mark.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <charconv>
#include <cstdio>

namespace korva {
namespace {

// MarkLine hands data() to %s, so this must stay a whole NUL-terminated literal.
constexpr std::string_view kMarkWord = "korva98-work";

// 1798866135 s and 154823857 ns give 1798866135154823857; 64 bits reach about 292 years either
// side of 1970.
std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Reads the next blank-separated decimal number of `text` into `value`.
template <typename Number>
bool TakeNumber(std::string_view* text, Number* value) {
  while (!text->empty() && text->front() == ' ') text->remove_prefix(1);
  const char* end = text->data() + text->size();
  // from_chars refuses a number too large for the type, and a minus sign for the unsigned fields.
  auto [stop, error] = std::from_chars(text->data(), end, *value);
  if (error != std::errc() || stop == text->data()) return false;
  text->remove_prefix(static_cast<std::size_t>(stop - text->data()));
  // The number must end at a blank or the end, so "12x" fails.
  return text->empty() || text->front() == ' ';
}

bool TakeWord(std::string_view* text, std::string_view word) {
  while (!text->empty() && text->front() == ' ') text->remove_prefix(1);
  if (!text->starts_with(word)) return false;
  text->remove_prefix(word.size());
  return text->empty() || text->front() == ' ';
}

}  // namespace

std::optional<InodeVersion> VersionOf(int fd) {
  struct statx info {};
  // The empty path with AT_EMPTY_PATH asks about `fd` itself. statx can succeed without a birth
  // time, hence the test of stx_mask.
  if (statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &info) == 0 && (info.stx_mask & STATX_BTIME) &&
      (info.stx_btime.tv_sec != 0 || info.stx_btime.tv_nsec != 0)) {
    return InodeVersion{'b', info.stx_btime.tv_sec, info.stx_btime.tv_nsec};
  }
  // A file system that keeps no generation may give 0 for every inode.
  int generation = 0;
  if (ioctl(fd, FS_IOC_GETVERSION, &generation) == 0 && generation != 0) {
    // Going through unsigned keeps the value from turning negative: -1 is stored as 4294967295.
    return InodeVersion{'g', static_cast<std::int64_t>(static_cast<unsigned>(generation)), 0};
  }
  return std::nullopt;
}

std::optional<RunMark> MarkFor(int work, const struct stat& work_info, const struct stat& read) {
  const std::optional<InodeVersion> version = VersionOf(work);
  if (!version) return std::nullopt;
  RunMark mark;
  mark.work_device = static_cast<std::uint64_t>(work_info.st_dev);
  mark.work_inode = static_cast<std::uint64_t>(work_info.st_ino);
  mark.work_version = *version;
  mark.file_device = static_cast<std::uint64_t>(read.st_dev);
  mark.file_inode = static_cast<std::uint64_t>(read.st_ino);
  mark.file_size = static_cast<std::int64_t>(read.st_size);
  mark.file_modified = Nanoseconds(read.st_mtim);
  return mark;
}

std::string MarkLine(const RunMark& mark) {
  // The longest line is 188 characters (eight numbers of up to 20, the words, the kind, blanks and
  // LF), so it is never cut and `size` is its true length.
  char line[256];
  const int size = std::snprintf(
      line, sizeof line, "%s %llu %llu %c %lld %lld file %llu %llu %lld %lld\n", kMarkWord.data(),
      static_cast<unsigned long long>(mark.work_device),
      static_cast<unsigned long long>(mark.work_inode), mark.work_version.kind,
      static_cast<long long>(mark.work_version.seconds),
      static_cast<long long>(mark.work_version.nanoseconds),
      static_cast<unsigned long long>(mark.file_device),
      static_cast<unsigned long long>(mark.file_inode), static_cast<long long>(mark.file_size),
      static_cast<long long>(mark.file_modified));
  return std::string(line, static_cast<std::size_t>(size));
}

std::optional<RunMark> MarkIn(std::string_view content) {
  const std::size_t first_end = content.find('\n');
  if (first_end == std::string_view::npos) return std::nullopt;
  std::string_view line = content.substr(first_end + 1);
  const std::size_t line_end = line.find('\n');
  if (line_end == std::string_view::npos) return std::nullopt;  // cut off
  line = line.substr(0, line_end);
  RunMark mark;
  if (!TakeWord(&line, kMarkWord) || !TakeNumber(&line, &mark.work_device) ||
      !TakeNumber(&line, &mark.work_inode)) {
    return std::nullopt;
  }
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  // The size test comes first because line[1] is read; the blank after the letter stays for
  // TakeNumber to skip.
  if (line.size() < 2 || (line[0] != 'b' && line[0] != 'g') || line[1] != ' ') return std::nullopt;
  mark.work_version.kind = line[0];
  line.remove_prefix(1);
  // The closing test for an empty rest refuses an extra field and even a trailing blank.
  if (!TakeNumber(&line, &mark.work_version.seconds) ||
      !TakeNumber(&line, &mark.work_version.nanoseconds) || !TakeWord(&line, "file") ||
      !TakeNumber(&line, &mark.file_device) || !TakeNumber(&line, &mark.file_inode) ||
      !TakeNumber(&line, &mark.file_size) || !TakeNumber(&line, &mark.file_modified) ||
      !line.empty()) {
    return std::nullopt;
  }
  return mark;
}

bool IsMarkedWorkFile(const RunMark& mark, int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0 || static_cast<std::uint64_t>(info.st_dev) != mark.work_device ||
      static_cast<std::uint64_t>(info.st_ino) != mark.work_inode) {
    return false;
  }
  // A version that cannot be had now counts as no match, and a birth time never equals a
  // generation, since the kind is compared too.
  const std::optional<InodeVersion> version = VersionOf(fd);
  return version && *version == mark.work_version;
}

// The mark holds no inode version for the message file, so size and modification time must match
// as well; one nanosecond's difference is enough to refuse it.
bool IsMarkedMessageFile(const RunMark& mark, const struct stat& info) {
  return static_cast<std::uint64_t>(info.st_dev) == mark.file_device &&
         static_cast<std::uint64_t>(info.st_ino) == mark.file_inode &&
         static_cast<std::int64_t>(info.st_size) == mark.file_size &&
         Nanoseconds(info.st_mtim) == mark.file_modified;
}

}  // namespace korva
