#include "platform/posix_xattrs.h"

#include <attr/error_context.h>
#include <attr/libattr.h>

#include <cerrno>
#include <cstring>
#include <type_traits>
#include <utility>

#include "ground/dos_errors.h"
#include "platform/posix_errors.h"

namespace korva {
namespace {

constexpr char kDefaultAclName[] = "system.posix_acl_default";

// The entries of an ACL that says no more than the permission bits: the
// owner's, the owning group's and everyone else's.
constexpr int kPermissionBitEntries = 3;

// What a file system or a process's rights may refuse without it being a
// fault: the attribute is then not carried.
bool IsRefusal(int error) {
  return error == EPERM || error == EACCES || error == ENOTSUP || error == EOPNOTSUPP ||
         error == EINVAL || error == ERANGE || error == ENOSPC || error == EDQUOT ||
         error == E2BIG;
}

// ENOMEM from the libraries is memory that ran out (14), not a disk fault.
int DosErrorOf(int error) {
  return error == ENOMEM ? err::kOutOfStringSpace : DosErrorForErrno(error);
}

void NoteFailure(error_context* context, const char* format, ...);

// What libattr told of its failures during one copy. It tells each one
// through `context` (the first member, so the pointer it passes back is
// this object's) and goes on with the next attribute.
struct CopyFailures {
  error_context context = {NoteFailure, nullptr, nullptr};
  int told = 0;   // refusals included
  int error = 0;  // the errno of the first that is not a refusal
};
static_assert(std::is_standard_layout_v<CopyFailures>);

// libattr's error function, called with errno set by the failed call; the
// message it would format is not needed.
void NoteFailure(error_context* context, const char*, ...) {
  int error = errno;
  if (error == 0) error = EIO;  // a failure that gave no cause is still one
  CopyFailures* failures = reinterpret_cast<CopyFailures*>(context);
  ++failures->told;
  // ENODATA: an attribute removed between the listing and the reading.
  if (failures->error == 0 && error != ENODATA && !IsRefusal(error)) failures->error = error;
}

// The attributes libattr copies: all but those /etc/xattr.conf says to
// skip, and the POSIX ACLs, which go through libacl. Other permission
// attributes (NFSv4 ACLs) are copied as they are.
int ToCopy(const char* name, error_context* context) {
  if (std::strcmp(name, kAccessAclName) == 0 || std::strcmp(name, kDefaultAclName) == 0) return 0;
  return attr_copy_action(name, context) != ATTR_ACTION_SKIP;
}

// Gives `to` the access ACL `acl`; without one (or when it is refused),
// takes away the access ACL that a default ACL of the directory gave the
// new file, which the file it replaces did not have.
int GiveAccessAcl(const PosixCalls& calls, int to, const AccessAcl& acl) {
  if (!acl.empty()) {
    if (calls.acl_set_fd(to, acl.get()) == 0) return 0;
    if (!IsRefusal(errno)) return DosErrorOf(errno);
  }
  if (calls.fremovexattr(to, kAccessAclName) == 0 || errno == ENODATA || IsRefusal(errno)) {
    return 0;
  }
  return DosErrorOf(errno);
}

// Clears the permissions of `entry` when it is the owning group's.
int ClearOwningGroup(const PosixCalls& calls, acl_entry_t entry) {
  acl_tag_t tag;
  if (calls.acl_get_tag_type(entry, &tag) != 0) return DosErrorOf(errno);
  if (tag != ACL_GROUP_OBJ) return 0;
  acl_permset_t permissions;
  if (calls.acl_get_permset(entry, &permissions) != 0 || calls.acl_clear_perms(permissions) != 0) {
    return DosErrorOf(errno);
  }
  return 0;
}

}  // namespace

AccessAcl& AccessAcl::operator=(AccessAcl&& other) noexcept {
  std::swap(acl_, other.acl_);
  return *this;
}

AccessAcl::~AccessAcl() {
  if (acl_ != nullptr) acl_free(acl_);
}

int AccessAclToCarry(const PosixCalls& calls, int fd, bool group_carried, AccessAcl* acl) {
  AccessAcl read(calls.acl_get_fd(fd));
  if (read.empty()) return IsRefusal(errno) ? 0 : DosErrorOf(errno);
  int entries = 0;
  acl_entry_t entry;
  int got;
  for (int which = ACL_FIRST_ENTRY; (got = calls.acl_get_entry(read.get(), which, &entry)) == 1;
       which = ACL_NEXT_ENTRY) {
    ++entries;
    if (group_carried) continue;
    if (int error = ClearOwningGroup(calls, entry)) return error;
  }
  if (got != 0) return DosErrorOf(errno);
  if (entries > kPermissionBitEntries) *acl = std::move(read);
  return 0;
}

int CopyAttributes(const PosixCalls& calls, int from, int to, const AccessAcl& acl) {
  CopyFailures failures;
  const int copied = calls.attr_copy_fd("", from, "", to, ToCopy, &failures.context);
  if (failures.error != 0) return DosErrorOf(failures.error);
  // A failure it did not tell of.
  if (copied != 0 && failures.told == 0) return DosErrorOf(errno != 0 ? errno : EIO);
  return GiveAccessAcl(calls, to, acl);
}

}  // namespace korva
