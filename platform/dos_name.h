// DOS file names on a POSIX file system.
//
// The system names files the DOS way, in CP932: "\" or "/" between
// directories, letters in any case. Here such a name is taken apart,
// each component is converted to the locale's character set and looked up
// in its directory ignoring ASCII case, and the host path that results is
// what the operating system is given.
#ifndef KORVA_PLATFORM_DOS_NAME_H_
#define KORVA_PLATFORM_DOS_NAME_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/charset.h"

namespace korva {

// A DOS name taken apart at its separators.
struct DosName {
  bool absolute = false;                // starts with a separator
  std::vector<std::string> components;  // CP932, none of them empty
};

// Fails with 52 for an empty name, 68 for a leading drive letter ("B:"),
// which names a unit this host does not have, and 64 for a name holding
// "*", "?" or a NUL byte. Separators are found with the lead-byte rule, so
// the second byte of a double-byte character is never one.
[[nodiscard]] int ParseDosName(std::string_view name, DosName* parsed);

// Where a DOS name lands on the host.
struct HostPath {
  std::string path;       // for the system calls: "/tmp/x/Korva.cfg", "data/mail.txt"
  std::string directory;  // the directory holding the last component
  std::string leaf;       // the last component, "." when there is none
};

// Parses `name` and resolves it component by component: the one directory
// entry equal to it ignoring ASCII case, else the component as given (a
// file yet to be created, a directory that is missing or cannot be read,
// which the system call then reports). Fails with 64 when several entries
// match ignoring case, even when one matches exactly: the name was
// upper-cased on its way here, so its case no longer tells which one was
// meant. Also 64 when a component has no form in the locale's character
// set, besides the failures of ParseDosName.
[[nodiscard]] int ResolveDosName(std::string_view name, Charset& charset, HostPath* resolved);

// `path` made absolute against the current directory, with empty and "."
// components dropped; ".." is left as it is.
std::string AbsolutePath(std::string_view path);

// The host path of `leaf` in the directory at host path `directory`: just
// `leaf` in ".".
std::string PathIn(const std::string& directory, const std::string& leaf);

}  // namespace korva

#endif  // KORVA_PLATFORM_DOS_NAME_H_
