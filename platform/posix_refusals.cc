/*
 * Pairs an errno, or an inode flag, with a sentence and stores it through FileReports::Fail, which
 * hands back the number it was given. Fail replaces an earlier cause, while the paths that return
 * a bare number leave it as it was. The errno functions judge by the value passed in, not by the
 * global errno.
 */
#include "platform/posix_refusals.h"

#include <sys/ioctl.h>
#ifdef __linux__
#include <linux/fs.h>
#endif

#include <cerrno>

#include "ground/dos_errors.h"
#include "platform/dos_name.h"
#include "platform/posix_errors.h"
#include "text/sentence.h"

namespace korva {
namespace {

// The marks of `fd` that forbid replacing it; none where the file system
// keeps no inode flags.
struct Marks {
  bool immutable = false;
  bool append_only = false;
};

// A failed ioctl leaves both marks false, as for a file without flags, and UnchangeableFileFailure
// then returns 0.
Marks MarksOf(int fd) {
  Marks marks;
#ifdef FS_IOC_GETFLAGS
  int flags = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    marks.immutable = (flags & FS_IMMUTABLE_FL) != 0;
    marks.append_only = (flags & FS_APPEND_FL) != 0;
  }
#else
  (void)fd;
#endif
  return marks;
}

}  // namespace

int CreateFailure(FileReports& reports, int code, int error, const std::string& directory,
                  const std::string& leaf) {
  if (error == EROFS) {
    // The subject stays empty here, so the sentence itself has to name the whole path of the file
    // being made.
    const std::string created = reports.Name(PathIn(directory, leaf));
    return reports.Fail(code, Sentence(reports.Translate("The file system is read-only, so %1$s cannot be made."), {created}));
  }
  if (error == EACCES || error == EPERM) {
    const std::string subject = reports.Name(directory == "." ? AbsolutePath(".") : directory);
    return reports.Fail(code, Sentence(reports.Translate("There is no permission to make %1$s in this directory."), {reports.Name(leaf)}),
                        subject);
  }
  return code;
}

int RenameFailure(FileReports& reports, int error) {
  const int code = DosErrorForRenameErrno(error);
  if (error == EROFS) return reports.Fail(code, std::string(reports.Translate("The file system is read-only, so this file cannot be replaced.")));
  if (error == EBUSY) return reports.Fail(code, std::string(reports.Translate("This file is a mount point (a bind mount or the like), so it cannot be replaced.")));
  return code;
}

// Does not look at the file: the caller must already have found the write bit missing.
int ReadOnlyFileFailure(FileReports& reports) {
  return reports.Fail(err::kPathAccess, std::string(reports.Translate("This file has no write permission for its owner, so it was taken as read-only.")));
}

int UnchangeableFileFailure(FileReports& reports, int fd) {
  const Marks marks = MarksOf(fd);
  // A file with both marks is told as immutable only.
  if (marks.immutable) return reports.Fail(err::kPathAccess, std::string(reports.Translate("This file has the immutable attribute (chattr +i).")));
  if (marks.append_only) {
    return reports.Fail(err::kPathAccess, std::string(reports.Translate("This file has the append-only attribute (chattr +a).")));
  }
  return 0;
}

}  // namespace korva
