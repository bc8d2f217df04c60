#include "platform/posix_write_all.h"

#include <cerrno>

#include "ground/dos_errors.h"
#include "platform/posix_errors.h"

namespace korva {

int WriteAll(const PosixCalls& calls, int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = calls.write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return DosErrorForWriteErrno(errno);
    }
    // A regular file takes at least one byte or says why not, and so does
    // a pipe or a terminal.
    if (written == 0) return err::kDiskFull;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace korva
