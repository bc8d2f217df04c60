#include "platform/posix_refusals.h"

#include <sys/ioctl.h>
#ifdef __linux__
#include <linux/fs.h>
#endif

#include <cerrno>

#include "ground/dos_errors.h"
#include "platform/dos_name.h"
#include "platform/posix_errors.h"
#include "text/messages.h"
#include "text/sentence.h"

namespace korva {
namespace msg = messages::blocking;
namespace {

// The marks of `fd` that forbid replacing it; none where the file system
// keeps no inode flags.
struct Marks {
  bool immutable = false;
  bool append_only = false;
};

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
    const std::string created = reports.Name(PathIn(directory, leaf));
    return reports.Fail(code, Sentence(msg::kReadOnlyFileSystemCreating.sjis, {created}));
  }
  if (error == EACCES || error == EPERM) {
    const std::string subject = reports.Name(directory == "." ? AbsolutePath(".") : directory);
    return reports.Fail(code, Sentence(msg::kNoRightToCreate.sjis, {reports.Name(leaf)}),
                        subject);
  }
  return code;
}

int RenameFailure(FileReports& reports, int error) {
  const int code = DosErrorForRenameErrno(error);
  if (error == EROFS) return reports.Fail(code, std::string(msg::kReadOnlyFileSystemReplacing.sjis));
  if (error == EBUSY) return reports.Fail(code, std::string(msg::kMountPoint.sjis));
  return code;
}

int ReadOnlyFileFailure(FileReports& reports) {
  return reports.Fail(err::kPathAccess, std::string(msg::kReadOnlyFile.sjis));
}

int UnchangeableFileFailure(FileReports& reports, int fd) {
  const Marks marks = MarksOf(fd);
  if (marks.immutable) return reports.Fail(err::kPathAccess, std::string(msg::kImmutableFile.sjis));
  if (marks.append_only) {
    return reports.Fail(err::kPathAccess, std::string(msg::kAppendOnlyFile.sjis));
  }
  return 0;
}

}  // namespace korva
