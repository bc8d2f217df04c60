// Extended attributes carried from a file to the one that replaces it.
//
// POSIX ACLs live in the attribute "system.posix_acl_access", in the
// kernel's binary form: a 4-byte version (2), then 8-byte entries of a
// 2-byte tag, 2-byte permissions and 4-byte id, little-endian. That form
// is edited here directly, so that no ACL library is needed for one entry.
#ifndef KORVA_PLATFORM_POSIX_XATTRS_H_
#define KORVA_PLATFORM_POSIX_XATTRS_H_

#include <string>

#include "platform/posix_calls.h"

namespace korva {

inline constexpr char kAccessAclName[] = "system.posix_acl_access";

// `acl` with the owning group's entry giving no access; the mask and every
// other entry stay. False when `acl` is not in the binary form above.
bool AclWithoutOwningGroup(const std::string& acl, std::string* edited);

// Copies every extended attribute of `from` that this process may set to
// `to` (both descriptors). Those the file system or the process's rights
// refuse are left out; `to` loses an access ACL it had that `from` has
// not. When `group_carried` is false, the owning group gets no access
// through the ACL copied (a file without ACL has its group bits cleared
// by the caller). The attributes are set through `calls`. 0, or the errno
// of a failure other than a refusal.
[[nodiscard]] int CopyAttributes(const PosixCalls& calls, int from, int to, bool group_carried);

}  // namespace korva

#endif  // KORVA_PLATFORM_POSIX_XATTRS_H_
