// The floor a safe rewrite of a file cannot go below: copy FILE into
// FILE.new through a 256 KiB buffer, fsync it, rename it over FILE and
// fsync the directory. The same system calls as korva98 makes for its
// work file, with no work on the bytes.
//
//   copy_floor FILE
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int Die(const char* what) {
  std::perror(what);
  return 1;
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: copy_floor FILE\n");
    return 2;
  }
  const std::string from = argv[1];
  const std::string to = from + ".new";
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Die(from.c_str());
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) return Die(to.c_str());
  std::vector<char> buffer(256 * 1024);
  for (;;) {
    ssize_t got = read(in, buffer.data(), buffer.size());
    if (got < 0) return Die("read");
    if (got == 0) break;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put <= 0) return Die("write");
      done += put;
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
