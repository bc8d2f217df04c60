// The DOS error number for an errno value of a failed system call.
//
// Which number fits depends on what was being done: an I/O error while
// writing is a device fault (25), while reading an I/O device error (57),
// and a refused rename has its own small set.
#ifndef KORVA_PLATFORM_POSIX_ERRORS_H_
#define KORVA_PLATFORM_POSIX_ERRORS_H_

namespace korva {

// Opening, reading, stat and everything not named below. ENOENT gives 53;
// whether a directory part is missing (76) is for the caller to find out.
int DosErrorForErrno(int error);

// write(2), fsync(2) and close(2) of a file being written.
int DosErrorForWriteErrno(int error);

// rename(2).
int DosErrorForRenameErrno(int error);

}  // namespace korva

#endif  // KORVA_PLATFORM_POSIX_ERRORS_H_
