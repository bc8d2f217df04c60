// A fresh directory under /tmp for a test, removed with everything in it
// when the test ends. Header only: it serves the tests, not the program.
#ifndef KORVA_TESTS_SCRATCH_DIR_H_
#define KORVA_TESTS_SCRATCH_DIR_H_

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korva {

class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/korva-posix-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view relative) const {
    return path_ + "/" + std::string(relative);
  }

  // Creates (or empties) `relative` with `bytes` and the given mode.
  void Put(std::string_view relative, std::string_view bytes, mode_t mode = 0644) const {
    const std::string full = *this / relative;
    int fd = open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + full);
    const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    if (!written || chmod(full.c_str(), mode) != 0) throw std::runtime_error("cannot fill " + full);
  }
  void MakeDir(std::string_view relative) const {
    std::filesystem::create_directories(*this / relative);
  }
  bool Has(std::string_view relative) const {
    struct stat info;
    return lstat((*this / relative).c_str(), &info) == 0;
  }
  // The bytes of `relative`; "<missing>" when it cannot be read.
  std::string Bytes(std::string_view relative) const {
    const std::string full = *this / relative;
    int fd = open(full.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "<missing>";
    std::string bytes;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    return bytes;
  }
  mode_t Mode(std::string_view relative) const {
    struct stat info;
    if (stat((*this / relative).c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
  }

 private:
  std::string path_;
};

}  // namespace korva

#endif  // KORVA_TESTS_SCRATCH_DIR_H_
