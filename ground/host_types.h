// The plain data the host interface hands over: a reading of the clock and
// what tells two file names apart.
#ifndef KORVA_GROUND_HOST_TYPES_H_
#define KORVA_GROUND_HOST_TYPES_H_

#include <cstdint>
#include <string>

namespace korva {

struct ClockReading {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// What tells two names apart: the name found on disk (ASCII case folded)
// and, for an existing file, its device and inode (on a host without
// these, any pair of numbers that tells its files apart). Size and
// modification time are those seen when the file was opened or identified:
// whoever changes a file changes one of them.
struct FileIdentity {
  std::string folded_name;
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified = 0;  // in the host's own unit

  bool SameFileAs(const FileIdentity& other) const {
    if (folded_name == other.folded_name) return true;
    return exists && other.exists && device == other.device && inode == other.inode;
  }
  // The same file, with the same size and modification time as `then`.
  bool UnchangedSince(const FileIdentity& then) const {
    return exists && then.exists && device == then.device && inode == then.inode &&
           size == then.size && modified == then.modified;
  }
};

// Why a call of the host failed, beyond its error number: one sentence
// (CP932) for the standard-error line, and the name that line is about
// when that is not the file the call was given (the directory that cannot
// be written, say). Both empty when the number says it all.
struct FailureCause {
  std::string subject;
  std::string text;
};

}  // namespace korva

#endif  // KORVA_GROUND_HOST_TYPES_H_
