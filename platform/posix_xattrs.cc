#include "platform/posix_xattrs.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace korva {
namespace {

constexpr std::uint32_t kAclVersion = 2;
constexpr std::uint16_t kAclGroupObject = 0x04;
constexpr std::size_t kAclHeader = 4;
constexpr std::size_t kAclEntry = 8;

std::uint32_t Little32(const char* bytes) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

std::uint16_t Little16(const char* bytes) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) |
                                    static_cast<unsigned char>(bytes[1]) << 8);
}

// What a file system or a process's rights may refuse without it being a
// fault: the attribute is then not carried.
bool IsRefusal(int error) {
  return error == EPERM || error == EACCES || error == ENOTSUP || error == EOPNOTSUPP ||
         error == EINVAL || error == ERANGE || error == ENOSPC || error == EDQUOT ||
         error == E2BIG;
}

// The names of `fd`'s attributes, NUL-separated; false with errno set.
bool ListAttributes(int fd, std::string* names) {
  for (;;) {
    const ssize_t size = flistxattr(fd, nullptr, 0);
    if (size < 0) return false;
    names->resize(static_cast<std::size_t>(size));
    if (size == 0) return true;
    const ssize_t got = flistxattr(fd, names->data(), names->size());
    if (got >= 0) {
      names->resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // grown meanwhile: ask again
  }
}

bool ReadAttribute(int fd, const char* name, std::string* value) {
  for (;;) {
    const ssize_t size = fgetxattr(fd, name, nullptr, 0);
    if (size < 0) return false;
    value->resize(static_cast<std::size_t>(size));
    if (size == 0) return true;
    const ssize_t got = fgetxattr(fd, name, value->data(), value->size());
    if (got >= 0) {
      value->resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

}  // namespace

bool AclWithoutOwningGroup(const std::string& acl, std::string* edited) {
  if (acl.size() < kAclHeader || (acl.size() - kAclHeader) % kAclEntry != 0 ||
      Little32(acl.data()) != kAclVersion) {
    return false;
  }
  *edited = acl;
  for (std::size_t at = kAclHeader; at < acl.size(); at += kAclEntry) {
    if (Little16(acl.data() + at) != kAclGroupObject) continue;
    (*edited)[at + 2] = 0;
    (*edited)[at + 3] = 0;
  }
  return true;
}

int CopyAttributes(const PosixCalls& calls, int from, int to, bool group_carried) {
  std::string names;
  if (!ListAttributes(from, &names)) return IsRefusal(errno) ? 0 : errno;
  bool acl_copied = false;
  std::string value;
  for (const char* name = names.data(); name < names.data() + names.size();
       name += std::strlen(name) + 1) {
    if (!ReadAttribute(from, name, &value)) {
      if (errno == ENODATA || IsRefusal(errno)) continue;  // gone meanwhile, or not ours to read
      return errno;
    }
    const bool acl = std::strcmp(name, kAccessAclName) == 0;
    if (acl && !group_carried) {
      std::string edited;
      if (!AclWithoutOwningGroup(value, &edited)) continue;
      value = std::move(edited);
    }
    if (calls.fsetxattr(to, name, value.data(), value.size(), 0) != 0) {
      if (IsRefusal(errno)) continue;
      return errno;
    }
    if (acl) acl_copied = true;
  }
  // A default ACL of the directory gave the new file an access ACL of its
  // own; the file it replaces had none.
  if (!acl_copied && fremovexattr(to, kAccessAclName) != 0 && errno != ENODATA &&
      !IsRefusal(errno)) {
    return errno;
  }
  return 0;
}

}  // namespace korva
