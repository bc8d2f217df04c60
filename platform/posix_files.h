// The files of the POSIX host, checked and locked on their descriptors.
//
// Every name is taken relative to a directory opened once, so a directory
// renamed or swapped during a run cannot mix two directories' files. The
// message file is held from before its open until it is replaced: a
// dot-lock beside it, a shared flock and a shared open-file-description
// lock on its descriptor. A work file is created new, never through a
// link, and never emptied: an existing one is someone's. The replace
// exchanges the two names in one step where the file system can, checks
// that the file it displaced is the one read, and removes it.
#ifndef KORVA_PLATFORM_POSIX_FILES_H_
#define KORVA_PLATFORM_POSIX_FILES_H_

#include <sys/stat.h>

#include <memory>
#include <string>

#include "ground/host_types.h"
#include "host/host.h"
#include "platform/charset.h"
#include "platform/dos_name.h"
#include "platform/posix_calls.h"
#include "platform/posix_descriptor.h"
#include "platform/posix_dot_lock.h"
#include "platform/posix_reports.h"

namespace korva {

// A directory opened once, with the host path it was opened by.
struct DirectoryHandle {
  Descriptor fd;
  std::string path;  // "." for the current one
};
using SharedDirectory = std::shared_ptr<DirectoryHandle>;

// An entry of an open directory (which need not exist yet).
struct Place {
  SharedDirectory directory;
  std::string leaf;  // as on disk, when it exists
  std::string path;  // the directory's path and the leaf, for names and messages
  bool found = false;  // an entry was there when it was looked up
};

// What a run holds on the file it replaces, from before its open until
// after the replace: the dot-lock, and the file's read-only descriptor with
// its flock and open-file-description lock. Destroyed, it lets all go.
struct ReplaceHold final : public HeldFile {
  const FileIdentity& identity() const override { return opened; }
  int FollowLinks(std::string* name) const override {
    if (link_end_error == 0) *name = link_end;
    return link_end_error;
  }

  Place target;         // the file at the end of its links
  bool followed = false;  // whether target is the end of links from the name opened
  Descriptor file;
  struct stat read {};  // as opened and locked
  FileIdentity opened;  // the same, as the interface tells it
  // The DOS name of `target` (the name opened when no link was followed),
  // or the error of making it.
  std::string link_end;
  int link_end_error = 0;
  std::string line_after_replace;  // for an interrupt once it is replaced
  DotLock dot_lock;     // last: removed first
};

// The identity `info` gives the file whose folded absolute name is `folded_name`;
// a null `info` is a file that does not exist.
FileIdentity IdentityOf(std::string folded_name, const struct stat* info);

// Opens the directory at host path `path`.
[[nodiscard]] int OpenDirectory(const std::string& path, SharedDirectory* directory);

// The entry of `directory` equal to `leaf` ignoring ASCII case, else
// `leaf` itself; 64 when several match. *found tells whether one did.
[[nodiscard]] int FindEntry(int directory, const std::string& leaf, const Charset& charset,
                            std::string* entry, bool* found = nullptr);

// `place` with the symbolic links at its last component followed to the
// entry at their end. With `check_owners`, a link is followed only when
// this process owns it or its owner owns what it points to (else 75).
[[nodiscard]] int WalkLinks(const Place& place, bool check_owners, Place* end, bool* followed);

// Opens the ordinary file at `place` for reading, held as `lock` says (see
// Host::OpenInput). For InputLock::kReplaced, *hold receives what is held.
[[nodiscard]] int OpenInputFile(const PosixCalls& calls, const Place& place,
                                std::string folded_name, InputLock lock,
                                const std::shared_ptr<FileReports>& reports,
                                std::unique_ptr<InputFile>* file,
                                std::shared_ptr<ReplaceHold>* hold);

// Creates the work file at `place` and holds it (see Host::CreateOutput);
// it replaces the file `hold` holds (null: none).
[[nodiscard]] int CreateWorkFile(const PosixCalls& calls, const Place& place,
                                 std::string folded_name, std::shared_ptr<ReplaceHold> hold,
                                 const std::shared_ptr<FileReports>& reports,
                                 std::unique_ptr<OutputFile>* file);

}  // namespace korva

#endif  // KORVA_PLATFORM_POSIX_FILES_H_
