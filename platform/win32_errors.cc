/*
 * Translates Win32 error codes to DOS error numbers with one switch for each kind of operation.
 * The write table overrides a few codes and passes the rest to the general table, while the rename
 * table stands alone. A code added to the general table thus reaches writes but not renames.
 */
#include "platform/win32_errors.h"

#include <windows.h>

#include "ground/dos_errors.h"

namespace korva {

namespace {

// Codes the MinGW headers leave out.
constexpr DWORD kNoSuchDevice = 433;  // ERROR_NO_SUCH_DEVICE
constexpr DWORD kDiskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED

}  // namespace

int DosErrorForWin32Error(std::uint32_t error) {
  switch (error) {
    case ERROR_SUCCESS:
      return 0;
    // The host's ErrorForName looks again at this result and the next, and turns either into
    // kDeviceUnavailable when the drive does not exist.
    case ERROR_FILE_NOT_FOUND:
      return err::kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
      return err::kPathNotFound;
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_UNIT:
    case kNoSuchDevice:  // what Wine says for a drive letter it has no mapping for
      return err::kDeviceUnavailable;
    case ERROR_NOT_READY:
      return err::kDiskNotReady;
    // A file held open by another program shares its number with a write-protected disk.
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return err::kWriteProtected;
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_READ_ONLY:
      return err::kPathAccess;
    // The Windows host deletes its partial work file on kDiskFull, so a code added to this group
    // also triggers that removal.
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kDiskQuotaExceeded:
    case ERROR_FILE_TOO_LARGE:
      return err::kDiskFull;
    case ERROR_TOO_MANY_OPEN_FILES:
      return err::kTooManyFiles;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_NO_UNICODE_TRANSLATION:
    case ERROR_CANT_RESOLVE_FILENAME:
      return err::kMalformedName;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return err::kFileExists;
    case ERROR_NOT_DOS_DISK:
    case ERROR_UNRECOGNIZED_MEDIA:
      return err::kDiskMediaError;
    default:
      return err::kDeviceIo;  // whatever else the disk reports
  }
}

// The general table would give these three kDeviceIo by its default; during a write they become
// kDeviceFault.
int DosErrorForWin32WriteError(std::uint32_t error) {
  switch (error) {
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return err::kDeviceFault;
    default:
      return DosErrorForWin32Error(error);
  }
}

int DosErrorForWin32RenameError(std::uint32_t error) {
  switch (error) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_ACCESS_DENIED:
      return err::kPathAccess;
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return err::kWriteProtected;
    case ERROR_FILE_NOT_FOUND:
      return err::kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
      return err::kPathNotFound;
    // Codes the general table knows can end here too: ERROR_DISK_FULL gives kIllegalArgument for a
    // rename, not kDiskFull.
    default:
      return err::kIllegalArgument;  // ERROR_NOT_SAME_DEVICE among others
  }
}

}  // namespace korva
