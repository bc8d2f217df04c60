/*
 * Turns the errno of a failed system call into a DOS error number, with a general table, a write
 * variant that changes one case of it, and a separate table for renames.
 */
#include "platform/posix_errors.h"

#include <cerrno>

#include "ground/dos_errors.h"

namespace korva {

int DosErrorForErrno(int error) {
  switch (error) {
    case 0:
      return 0;
    case ENOENT:
      return err::kFileNotFound;
    case ENOTDIR:
      return err::kPathNotFound;
    case EISDIR:
    case EACCES:
    case EPERM:
      return err::kPathAccess;
    // WorkFile removes its partial file on kDiskFull, so an exhausted quota or size limit frees
    // the space too.
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return err::kDiskFull;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return err::kWriteProtected;
    case EMFILE:
    case ENFILE:
      return err::kTooManyFiles;
    case ENAMETOOLONG:
    case ELOOP:
    case EILSEQ:
      return err::kMalformedName;
    default:
      // An unlisted errno still gives a nonzero code, so callers testing for 0 see the failure:
      // ENOMEM gives 57.
      return err::kDeviceIo;  // EIO and whatever else the disk reports
  }
}

int DosErrorForWriteErrno(int error) {
  if (error == EIO) return err::kDeviceFault;
  return DosErrorForErrno(error);
}

int DosErrorForRenameErrno(int error) {
  switch (error) {
    case 0:
      return 0;
    case EACCES:
    case EPERM:
      return err::kPathAccess;
    case EROFS:
    case EBUSY:  // a name another file system is mounted on
      return err::kWriteProtected;
    case ENOENT:
      return err::kFileNotFound;
    default:
      // Nothing falls back to the general table here: ENOTDIR is 76 there but 5 after a rename.
      return err::kIllegalArgument;  // EXDEV among others
  }
}

}  // namespace korva
