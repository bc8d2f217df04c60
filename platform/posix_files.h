// The files of the POSIX host, checked and locked on their descriptors.
//
// A message file or korva.cfg is opened without blocking and read only
// when it is an ordinary file, under a shared flock unless the run changes
// nothing. A work file is opened relative to its directory without
// following a link, locked with an exclusive flock before it is emptied,
// and replaces its target by renameat after the target has been checked to
// be what was read.
#ifndef KORVA_PLATFORM_POSIX_FILES_H_
#define KORVA_PLATFORM_POSIX_FILES_H_

#include <sys/stat.h>

#include <memory>
#include <string>

#include "ground/host_types.h"
#include "platform/charset.h"
#include "platform/dos_name.h"
#include "platform/posix_calls.h"
#include "text/host.h"

namespace korva {

// The DOS error for a failed call on the name `where`: ENOENT is a missing
// file (53) in an existing directory, else a missing path (76).
int ErrorForName(int error, const HostPath& where);

// The identity `info` gives the file whose folded absolute name is `folded_name`;
// a null `info` is a file that does not exist.
FileIdentity IdentityOf(std::string folded_name, const struct stat* info);

// Opens the ordinary file at `where` for reading, held as `lock` says (see
// Host::OpenInput); `owner` receives the file's owner.
int OpenInputFile(const HostPath& where, std::string folded_name, InputLock lock,
                  std::unique_ptr<InputFile>* file, uid_t* owner);

// Creates or empties the work file at `where` and holds it (see
// Host::CreateOutput). A stale file may belong to the running user or to
// `other_owner`. `charset` resolves the targets of OutputFile::Replace and
// must outlive the file.
int CreateWorkFile(const PosixCalls& calls, Charset& charset, const HostPath& where,
                   std::string folded_name, uid_t other_owner,
                   std::unique_ptr<OutputFile>* file);

// `path` with the symbolic links at its last component followed to the
// file at their end; `path` itself when that is not a link (or is missing).
int FollowLinkPath(const std::string& path, std::string* final_path);

}  // namespace korva

#endif  // KORVA_PLATFORM_POSIX_FILES_H_
