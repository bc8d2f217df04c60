/*
 * Turns a CP932 name into a host path in two passes. The name is first split whole, so a malformed
 * one fails before a directory is read; then each component in turn is converted, matched against
 * the entries of the path built so far and joined to it. During that walk an empty path stands for
 * the current directory, and it becomes "." only when handed out.
 */
#include "platform/dos_name.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "ground/dos_errors.h"
#include "ground/sjis.h"

namespace korva {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool StartsWithDrive(std::string_view name) {
  return name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':';
}

// An empty directory adds no "/", which would turn a relative name into an absolute one; the root
// already ends in one, so "/" and "tmp" give "/tmp", not "//tmp".
std::string JoinPath(const std::string& directory, const std::string& component) {
  if (directory.empty()) return component;
  if (directory == "/") return "/" + component;
  return directory + "/" + component;
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// The entry of `directory` to use for `component` (host bytes).
int FindEntry(const std::string& directory, const std::string& component,
              const Charset& charset, std::string* entry) {
  *entry = component;
  if (component == "." || component == "..") return 0;
  std::unique_ptr<DIR, DirCloser> dir(opendir(directory.empty() ? "." : directory.c_str()));
  // A directory that cannot be read is left for the system call to report.
  if (!dir) return 0;
  const std::string wanted = charset.FoldCase(component);
  int matches = 0;
  // The scan goes on after a match, since only the end of the directory shows that no second entry
  // folds to the same name.
  while (const dirent* found = readdir(dir.get())) {
    if (charset.FoldCase(found->d_name) != wanted) continue;
    if (++matches > 1) return err::kMalformedName;  // which one is meant?
    *entry = found->d_name;
  }
  return 0;
}

std::string CurrentDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    // Going through c_str() ends the string at getcwd's NUL; the buffer itself would bring its
    // zero padding along.
    if (getcwd(buffer.data(), buffer.size())) return buffer.c_str();
    if (errno != ERANGE) return "";
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

int ParseDosName(std::string_view name, DosName* parsed) {
  *parsed = DosName();
  if (name.empty()) return err::kBadFileName;
  if (StartsWithDrive(name)) return err::kDeviceUnavailable;
  parsed->absolute = IsSeparator(name[0]);
  std::string component;
  for (std::size_t i = 0; i < name.size();) {
    // A double-byte character is taken in one step: in "D\" 0x95 0x5C the width at 0x95 is 2, so
    // the 0x5C is appended with it and never compared with a separator.
    const std::size_t width = CharWidthAt(name, i);
    const char c = name[i];
    if (width == 1 && (c == '*' || c == '?' || c == '\0')) return err::kMalformedName;
    if (width == 1 && IsSeparator(c)) {
      if (!component.empty()) parsed->components.push_back(std::move(component));
      // A moved-from string has no specified content, so it is emptied before the next component
      // is gathered.
      component.clear();
    } else {
      component.append(name.substr(i, width));
    }
    i += width;
  }
  if (!component.empty()) parsed->components.push_back(std::move(component));
  return 0;
}

int ResolveDosName(std::string_view name, Charset& charset, HostPath* resolved) {
  DosName parsed;
  if (int error = ParseDosName(name, &parsed)) return error;
  std::string path = parsed.absolute ? "/" : "";
  std::string directory = path;
  // A name without components, such as "\", skips the loop and gives path "/", directory "/" and
  // leaf ".".
  std::string leaf = ".";
  std::string host_component;
  for (const std::string& component : parsed.components) {
    if (!charset.FromCp932(component, &host_component)) return err::kMalformedName;
    // A lone lead byte may have swallowed a "/" (or the set converted
    // something into one); the OS would take it for a separator.
    if (host_component.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
      return err::kMalformedName;
    }
    std::string entry;
    if (int error = FindEntry(path, host_component, charset, &entry)) return error;
    // The directory lags one step behind the path: for "SUB\FILE" found as sub/File it is "" after
    // the first round and "sub" after the second.
    directory = path;
    path = JoinPath(path, entry);
    leaf = entry;
  }
  resolved->path = path.empty() ? "." : path;
  resolved->directory = directory.empty() ? "." : directory;
  resolved->leaf = leaf;
  return 0;
}

std::string AbsolutePath(std::string_view path) {
  std::string whole(path);
  if (!path.starts_with('/')) {
    // Without a current directory the name stays relative, which still
    // tells it apart from every absolute one.
    std::string current = CurrentDirectory();
    // In the root this gives a doubled "/", which the loop below drops as an empty component.
    if (!current.empty()) whole = current + "/" + whole;
  }
  std::string normal;
  std::size_t start = 0;
  while (start <= whole.size()) {
    std::size_t end = whole.find('/', start);
    if (end == std::string::npos) end = whole.size();
    std::string_view component(whole.data() + start, end - start);
    if (!component.empty() && component != ".") {
      // A name that stayed relative gets no "/" before its first component, so "a//b" becomes
      // "a/b" and not "/a/b".
      if (!normal.empty() || whole.starts_with('/')) normal.push_back('/');
      normal.append(component);
    }
    start = end + 1;
  }
  if (normal.empty()) return whole.starts_with('/') ? "/" : ".";
  return normal;
}

std::string PathIn(const std::string& directory, const std::string& leaf) {
  return JoinPath(directory == "." ? std::string() : directory, leaf);
}

}  // namespace korva
