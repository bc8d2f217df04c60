/*
 * Gives a test its own directory under /tmp for as long as the object lives, with helpers that
 * fill and inspect it. The constructor stores the unique path in path_, each helper resolves its
 * relative name against the object, and the destructor deletes the tree. Setup failures throw,
 * while lookups report a missing entry through their return value.
 */
#include "tests/scratch_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace korva {

ScratchDir::ScratchDir() {
  char pattern[] = "/tmp/korva-posix-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::Put(std::string_view relative, std::string_view bytes, unsigned mode) const {
  const std::string full = *this / relative;
  int fd = open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create " + full);
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  // open filters its mode through the umask and ignores it for an existing file, so chmod sets the
  // exact bits.
  if (!written || chmod(full.c_str(), static_cast<mode_t>(mode)) != 0) {
    throw std::runtime_error("cannot fill " + full);
  }
}

void ScratchDir::MakeDir(std::string_view relative) const {
  std::filesystem::create_directories(*this / relative);
}

bool ScratchDir::Has(std::string_view relative) const {
  struct stat info;
  // lstat does not follow links, so a dangling symlink still counts as present.
  return lstat((*this / relative).c_str(), &info) == 0;
}

std::string ScratchDir::Bytes(std::string_view relative) const {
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

unsigned ScratchDir::Mode(std::string_view relative) const {
  struct stat info;
  // Follows symlinks, unlike Has; 0 can also mean a file with no permission bits.
  if (stat((*this / relative).c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

std::vector<std::string> ScratchDir::Names(std::string_view relative) const {
  std::vector<std::string> names;
  DIR* directory = opendir((*this / relative).c_str());
  if (!directory) return names;
  while (const dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(directory);
  // readdir promises no order, so sorting makes the result comparable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace korva
