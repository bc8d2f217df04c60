// The Win32 calls by which the Windows host writes the work file and
// tells which file standard output is, as a table.
//
// The host makes these calls only through the table it was given, so that
// tests can make any of them fail with a chosen error and see that the
// failure is handled, not ignored: Wine has no small disk to fill, nor a
// handle that may not read its file's information.
#ifndef KORVA_PLATFORM_WIN32_CALLS_H_
#define KORVA_PLATFORM_WIN32_CALLS_H_

#include <windows.h>

namespace korva {

struct Win32Calls {
  BOOL(WINAPI* WriteFile)(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                          LPOVERLAPPED overlapped) = ::WriteFile;
  BOOL(WINAPI* FlushFileBuffers)(HANDLE file) = ::FlushFileBuffers;
  BOOL(WINAPI* GetFileInformationByHandle)(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info) =
      ::GetFileInformationByHandle;
};

}  // namespace korva

#endif  // KORVA_PLATFORM_WIN32_CALLS_H_
