// The DOS error number for a Win32 error code (GetLastError) of a failed
// call. As on POSIX, which number fits depends on what was being done.
#ifndef KORVA_PLATFORM_WIN32_ERRORS_H_
#define KORVA_PLATFORM_WIN32_ERRORS_H_

#include <cstdint>

namespace korva {

// Opening, reading, attributes and everything not named below. A missing
// path gives 76; whether it is the drive that is missing (68) is for the
// caller to find out.
int DosErrorForWin32Error(std::uint32_t error);

// WriteFile, FlushFileBuffers and CloseHandle of a file being written.
int DosErrorForWin32WriteError(std::uint32_t error);

// MoveFileExW.
int DosErrorForWin32RenameError(std::uint32_t error);

}  // namespace korva

#endif  // KORVA_PLATFORM_WIN32_ERRORS_H_
