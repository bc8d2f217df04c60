// What the file system refuses a run, as the DOS error number and a
// cause for the standard-error line: a read-only file system, a directory
// the user may not write in, a message file that is a mount point, one
// without its owner's write bit, one marked immutable or append-only.
//
// Each function returns the number the run stops with and gives the cause
// to `reports`; an errno with nothing to add gets the number alone.
#ifndef KORVA_PLATFORM_POSIX_REFUSALS_H_
#define KORVA_PLATFORM_POSIX_REFUSALS_H_

#include <string>

#include "platform/posix_reports.h"

namespace korva {

// `code`, the number the caller gives `error` from creating `leaf` in the
// directory at host path `directory` (the dot-lock, the work file). A
// read-only file system is said about the file; a directory the user may
// not write in is the subject itself, by its path (the current directory's
// absolute one, since "." tells the user little).
int CreateFailure(FileReports& reports, int code, int error, const std::string& directory,
                  const std::string& leaf);

// The number for `error` from renaming the work file over the message
// file (the exchange or the plain rename), said for a read-only file
// system and for a message file that is a mount point (EBUSY).
int RenameFailure(FileReports& reports, int error);

// 75 for a message file without its owner's write bit: the read-only
// attribute of DOS, which forbids replacing it.
int ReadOnlyFileFailure(FileReports& reports);

// 0, or 75 for the open message file `fd` marked immutable or append-only
// (chattr +i, +a): no one may replace it, root included, so the run stops
// before writing anything.
int UnchangeableFileFailure(FileReports& reports, int fd);

}  // namespace korva

#endif  // KORVA_PLATFORM_POSIX_REFUSALS_H_
