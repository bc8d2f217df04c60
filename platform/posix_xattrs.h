// Extended attributes and the access ACL carried from a file to the one
// that replaces it, through libattr and libacl.
//
// libattr copies the attributes as /etc/xattr.conf allows; the POSIX ACL,
// which libattr leaves to a permission-aware copy, goes through libacl, so
// that its owning group's entry can be cleared where the group is not
// carried over.
#ifndef KORVA_PLATFORM_POSIX_XATTRS_H_
#define KORVA_PLATFORM_POSIX_XATTRS_H_

#include <sys/acl.h>

#include "platform/posix_calls.h"

namespace korva {

inline constexpr char kAccessAclName[] = "system.posix_acl_access";

// An access ACL as libacl holds it, freed with this object; empty when
// the file has none beyond its permission bits.
class AccessAcl {
 public:
  AccessAcl() = default;
  explicit AccessAcl(acl_t acl) : acl_(acl) {}
  AccessAcl(AccessAcl&& other) noexcept : acl_(other.acl_) { other.acl_ = nullptr; }
  AccessAcl& operator=(AccessAcl&& other) noexcept;
  AccessAcl(const AccessAcl&) = delete;
  AccessAcl& operator=(const AccessAcl&) = delete;
  ~AccessAcl();

  bool empty() const { return acl_ == nullptr; }
  acl_t get() const { return acl_; }

 private:
  acl_t acl_ = nullptr;
};

// Into *acl, the access ACL of `fd` that its replacement is to get: left
// empty when the file has no entries beyond the three of its permission
// bits, or its file system or the process's rights refuse to tell. When
// `group_carried` is false, the owning group's entry gives no access; the
// mask and every other entry stay. 0, or the DOS error of a failure.
[[nodiscard]] int AccessAclToCarry(const PosixCalls& calls, int fd, bool group_carried,
                                   AccessAcl* acl);

// Copies to `to` every extended attribute of `from` that this process may
// set, except those /etc/xattr.conf says to skip and the POSIX ACLs, then
// gives `to` the access ACL `acl` (from AccessAclToCarry); an empty one
// takes away the access ACL that a default ACL of the directory gave `to`.
// Attributes and an ACL that the file system or the process's rights
// refuse are left out. 0, or the DOS error of any other failure (ENOMEM
// gives 14).
[[nodiscard]] int CopyAttributes(const PosixCalls& calls, int from, int to, const AccessAcl& acl);

}  // namespace korva

#endif  // KORVA_PLATFORM_POSIX_XATTRS_H_
