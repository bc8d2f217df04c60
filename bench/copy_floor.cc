// The floor a safe rewrite of a file cannot go below: copy FILE into
// FILE.new through a 256 KiB page-aligned buffer, fsync it, rename it over
// FILE and fsync the directory. The same system calls as korva98 makes for
// its work file, with no work on the bytes.
//
//   copy_floor [--early-writeback] FILE
//
// --early-writeback starts the kernel writing every 8 MiB as they are
// written (sync_file_range), so that less is left for the final fsync: the
// limit of the wall time a durable copy can reach, printed beside the plain
// floor. The plain floor stays the reference.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;
constexpr std::size_t kPageSize = 4096;
constexpr off_t kWritebackStep = 8 << 20;

int Die(const char* what) {
  std::perror(what);
  return 1;
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

struct FreeBuffer {
  void operator()(char* buffer) const { std::free(buffer); }
};

}  // namespace

int main(int argc, char** argv) {
  bool early_writeback = argc == 3 && std::strcmp(argv[1], "--early-writeback") == 0;
  if (argc != 2 && !early_writeback) {
    std::fprintf(stderr, "usage: copy_floor [--early-writeback] FILE\n");
    return 2;
  }
  const std::string from = argv[argc - 1];
  const std::string to = from + ".new";
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Die(from.c_str());
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) return Die(to.c_str());
  // Page-aligned, as the kernel copies fastest from whole pages.
  std::unique_ptr<char, FreeBuffer> buffer(
      static_cast<char*>(std::aligned_alloc(kPageSize, kBufferSize)));
  if (!buffer) return Die("buffer");
  off_t written = 0;
  off_t started = 0;
  for (;;) {
    ssize_t got = read(in, buffer.get(), kBufferSize);
    if (got < 0) return Die("read");
    if (got == 0) break;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(out, buffer.get() + done, static_cast<std::size_t>(got - done));
      if (put <= 0) return Die("write");
      done += put;
    }
    written += got;
    if (early_writeback && written - started >= kWritebackStep) {
      if (sync_file_range(out, started, written - started, SYNC_FILE_RANGE_WRITE) != 0) {
        return Die("sync_file_range");
      }
      started = written;
    }
  }
  if (fsync(out) != 0) return Die("fsync");
  close(out);
  close(in);
  if (rename(to.c_str(), from.c_str()) != 0) return Die("rename");
  int dir = open(DirectoryOf(from).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return Die("directory");
  if (fsync(dir) != 0) return Die("fsync directory");
  close(dir);
  return 0;
}
