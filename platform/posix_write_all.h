// Writing a whole buffer to a descriptor, the one loop every POSIX write
// of ours goes through.
#ifndef KORVA_PLATFORM_POSIX_WRITE_ALL_H_
#define KORVA_PLATFORM_POSIX_WRITE_ALL_H_

#include <cstddef>

#include "platform/posix_calls.h"

namespace korva {

// Writes all `size` bytes through `calls`, again after an interrupted
// call; 0, or the DOS error number of the write that failed. Nothing
// written and no reason given is taken for a full disk.
int WriteAll(const PosixCalls& calls, int fd, const char* data, std::size_t size);

}  // namespace korva

#endif  // KORVA_PLATFORM_POSIX_WRITE_ALL_H_
