#include "platform/posix_xattrs.h"

#include <acl/libacl.h>
#include <attr/error_context.h>
#include <attr/libattr.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "ground/dos_errors.h"
#include "tests/scratch_dir.h"

namespace korva {
namespace {

const std::string kNone = "<none>";

std::string Attribute(int fd, const char* name) {
  char value[4096];
  const ssize_t size = fgetxattr(fd, name, value, sizeof value);
  return size < 0 ? kNone : std::string(value, static_cast<std::size_t>(size));
}

bool SetAttribute(int fd, const char* name, const std::string& value) {
  return fsetxattr(fd, name, value.data(), value.size(), 0) == 0;
}

// The access ACL of `fd` in short text with numeric ids; kNone without one.
std::string AclText(int fd) {
  if (fgetxattr(fd, kAccessAclName, nullptr, 0) < 0) return kNone;
  acl_t acl = acl_get_fd(fd);
  if (acl == nullptr) return std::strerror(errno);
  char* text = acl_to_any_text(acl, nullptr, ',', TEXT_ABBREVIATE | TEXT_NUMERIC_IDS);
  std::string result = text != nullptr ? text : std::strerror(errno);
  acl_free(text);
  acl_free(acl);
  return result;
}

bool SetAcl(int fd, const char* text) {
  acl_t acl = acl_from_text(text);
  if (acl == nullptr) return false;
  const bool set = acl_set_fd(fd, acl) == 0;
  acl_free(acl);
  return set;
}

// What a default ACL of the directory would give a new work file.
constexpr char kInherited[] = "u::rw-,u:2001:r--,g::---,m::r--,o::---";
constexpr char kTeamAcl[] = "u::rw-,u:2002:rw-,g::rw-,g:2003:rw-,m::rw-,o::r--";

// The message file's descriptor and the work file's, in a scratch
// directory on the file system of the system's temporary directory;
// skipped where that takes no user attributes.
class XattrsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Put("from", "message file", 0664);
    dir_.Put("to", "work file", 0600);
    from_ = open((dir_ / "from").c_str(), O_RDWR);
    to_ = open((dir_ / "to").c_str(), O_RDWR);
    ASSERT_GE(from_, 0);
    ASSERT_GE(to_, 0);
    if (!SetAttribute(from_, "user.probe", "1")) {
      GTEST_SKIP() << "the temporary directory's file system takes no user attributes: "
                   << std::strerror(errno);
    }
    ASSERT_EQ(fremovexattr(from_, "user.probe"), 0);
  }
  void TearDown() override {
    if (from_ >= 0) close(from_);
    if (to_ >= 0) close(to_);
  }
  // Skips the test where the file system takes no ACLs; else the work
  // file gets an ACL as from a default ACL of its directory.
  void NeedAcls() {
    if (!SetAcl(to_, kInherited)) {
      GTEST_SKIP() << "the temporary directory's file system takes no ACLs: " << std::strerror(errno);
    }
  }
  // AccessAclToCarry, then CopyAttributes when it succeeds.
  int Carry(const PosixCalls& calls, bool group_carried, bool* acl_empty = nullptr) {
    AccessAcl acl;
    if (int error = AccessAclToCarry(calls, from_, group_carried, &acl)) return error;
    if (acl_empty != nullptr) *acl_empty = acl.empty();
    return CopyAttributes(calls, from_, to_, acl);
  }

  ScratchDir dir_;
  int from_ = -1;
  int to_ = -1;
};

// Every user attribute comes over, an empty and a large value alike, but
// what /etc/xattr.conf says to skip (Debian's names user.Beagle.*), and
// the ACL, which only comes through AccessAclToCarry, past the owning
// group's rule.
TEST_F(XattrsTest, UserAttributesAreCopiedButWhatXattrConfSkips) {
  const std::string large(2000, 'x');
  ASSERT_TRUE(SetAttribute(from_, "user.note", "kept"));
  ASSERT_TRUE(SetAttribute(from_, "user.empty", ""));
  ASSERT_TRUE(SetAttribute(from_, "user.large", large));
  ASSERT_TRUE(SetAttribute(from_, "user.Beagle.index", "i"));
  const bool acls = SetAcl(from_, kTeamAcl);
  // The removal of an ACL the work file was born with refused, so that an
  // ACL libattr copied would stay.
  PosixCalls calls;
  calls.fremovexattr = [](int, const char*) {
    errno = ENOTSUP;
    return -1;
  };
  ASSERT_EQ(CopyAttributes(calls, from_, to_, AccessAcl()), 0);
  EXPECT_EQ(Attribute(to_, "user.note"), "kept");
  EXPECT_EQ(Attribute(to_, "user.empty"), "");
  EXPECT_EQ(Attribute(to_, "user.large"), large);
  const bool skipped = attr_copy_action("user.Beagle.index", nullptr) == ATTR_ACTION_SKIP;
  EXPECT_EQ(Attribute(to_, "user.Beagle.index"), skipped ? kNone : "i")
      << "/etc/xattr.conf says " << (skipped ? "skip" : "copy");
  if (acls) {
    EXPECT_EQ(AclText(to_), kNone);
  }
}

// A FIFO takes no user attributes (EPERM): the one refused is left out
// and the copy succeeds.
TEST_F(XattrsTest, AnAttributeTheFileSystemRefusesIsLeftOut) {
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  const int fifo = open((dir_ / "fifo").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(fifo, 0);
  ASSERT_FALSE(SetAttribute(fifo, "user.probe", "1"));
  ASSERT_EQ(errno, EPERM);
  ASSERT_TRUE(SetAttribute(from_, "user.note", "kept"));
  EXPECT_EQ(CopyAttributes(PosixCalls(), from_, fifo, AccessAcl()), 0);
  EXPECT_EQ(Attribute(fifo, "user.note"), kNone);
  close(fifo);
}

// What the fake libattr below tells of, after a real copy.
std::vector<int> told;
bool returns_failure = false;  // -1 even when nothing is told
int untold_errno = 0;          // errno then

int CopyTelling(const char* from_path, int from, const char* to_path, int to,
                int (*check)(const char*, error_context*), error_context* context) {
  int result = ::attr_copy_fd(from_path, from, to_path, to, check, context);
  for (int error : told) {
    errno = error;
    context->error(context, "%s", "told");
    result = -1;
  }
  if (returns_failure) {
    errno = untold_errno;
    result = -1;
  }
  return result;
}

// The refusals of today's rule are left out and the rest copied; any
// other failure stops the copy with its DOS error, the first one told if
// several, even one libattr does not tell of.
TEST_F(XattrsTest, FailuresLibattrTellsOf) {
  struct Case {
    std::vector<int> told;
    bool returns_failure;
    int untold_errno;
    int expected;
  };
  const std::vector<Case> cases = {
      {{EPERM}, false, 0, 0},         {{EACCES}, false, 0, 0},
      {{ENOTSUP}, false, 0, 0},       {{EOPNOTSUPP}, false, 0, 0},
      {{EINVAL}, false, 0, 0},        {{ERANGE}, false, 0, 0},
      {{ENOSPC}, false, 0, 0},        {{EDQUOT}, false, 0, 0},
      {{E2BIG}, false, 0, 0},         {{ENODATA}, false, 0, 0},  // removed meanwhile
      {{EPERM, ENOTSUP, E2BIG}, false, 0, 0},
      {{EIO}, false, 0, err::kDeviceIo},
      {{ENOMEM}, false, 0, err::kOutOfStringSpace},
      {{EROFS}, false, 0, err::kWriteProtected},
      {{ENOSYS}, false, 0, err::kDeviceIo},
      {{EPERM, ENOMEM, EIO}, false, 0, err::kOutOfStringSpace},
      {{0}, false, 0, err::kDeviceIo},  // told without a cause
      {{}, true, EIO, err::kDeviceIo},
      {{}, true, ENOMEM, err::kOutOfStringSpace},
      {{}, true, 0, err::kDeviceIo},
  };
  PosixCalls calls;
  calls.attr_copy_fd = CopyTelling;
  ASSERT_TRUE(SetAttribute(from_, "user.note", "kept"));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.told) + (c.returns_failure ? " then -1" : ""));
    told = c.told;
    returns_failure = c.returns_failure;
    untold_errno = c.untold_errno;
    ASSERT_TRUE(fremovexattr(to_, "user.note") == 0 || errno == ENODATA);
    EXPECT_EQ(CopyAttributes(calls, from_, to_, AccessAcl()), c.expected);
    if (c.expected == 0) {
      EXPECT_EQ(Attribute(to_, "user.note"), "kept");
    }
  }
  told.clear();
  returns_failure = false;
}

// The message file's ACL replaces the one the work file was born with; a
// group not carried over keeps no access through its entry, while the
// mask, the named group's entry of the same rights and the others stay.
// Without an ACL the work file's own goes.
TEST_F(XattrsTest, TheOwningGroupsEntryIsClearedAndTheMaskKept) {
  NeedAcls();
  struct Case {
    const char* source;  // nullptr: none beyond the permission bits
    bool group_carried;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {kTeamAcl, true, kTeamAcl},
      {kTeamAcl, false, "u::rw-,u:2002:rw-,g::---,g:2003:rw-,m::rw-,o::r--"},
      // A mask alone: the fewest entries beyond the three of the bits.
      {"u::rw-,g::r--,m::r--,o::r--", true, "u::rw-,g::r--,m::r--,o::r--"},
      {"u::rw-,g::r--,m::r--,o::r--", false, "u::rw-,g::---,m::r--,o::r--"},
      {nullptr, true, kNone},
      {nullptr, false, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source != nullptr ? c.source : "no ACL") +
                 (c.group_carried ? ", group carried" : ", group not carried"));
    ASSERT_TRUE(fremovexattr(from_, kAccessAclName) == 0 || errno == ENODATA);
    ASSERT_EQ(fchmod(from_, 0664), 0);
    if (c.source != nullptr) {
      ASSERT_TRUE(SetAcl(from_, c.source));
    }
    ASSERT_TRUE(SetAcl(to_, kInherited));
    const std::string before = AclText(from_);
    bool empty = false;
    EXPECT_EQ(Carry(PosixCalls(), c.group_carried, &empty), 0);
    EXPECT_EQ(empty, c.source == nullptr);
    EXPECT_EQ(AclText(to_), c.expected);
    EXPECT_EQ(AclText(from_), before);  // edited in memory only
  }
}

// One libacl call or the removal failing with the errno given.
enum class AclCall { kNone, kGet, kEntry, kTag, kPermset, kClear, kSet, kRemove };
AclCall failing = AclCall::kNone;
int failing_errno = 0;

bool Fails(AclCall call) {
  if (failing != call) return false;
  errno = failing_errno;
  return true;
}
acl_t GetAcl(int fd) { return Fails(AclCall::kGet) ? nullptr : ::acl_get_fd(fd); }
int GetEntry(acl_t acl, int which, acl_entry_t* entry) {
  return Fails(AclCall::kEntry) ? -1 : ::acl_get_entry(acl, which, entry);
}
int GetTag(acl_entry_t entry, acl_tag_t* tag) {
  return Fails(AclCall::kTag) ? -1 : ::acl_get_tag_type(entry, tag);
}
int GetPermset(acl_entry_t entry, acl_permset_t* permissions) {
  return Fails(AclCall::kPermset) ? -1 : ::acl_get_permset(entry, permissions);
}
int ClearPerms(acl_permset_t permissions) {
  return Fails(AclCall::kClear) ? -1 : ::acl_clear_perms(permissions);
}
int SetAclOf(int fd, acl_t acl) { return Fails(AclCall::kSet) ? -1 : ::acl_set_fd(fd, acl); }
int Remove(int fd, const char* name) {
  return Fails(AclCall::kRemove) ? -1 : ::fremovexattr(fd, name);
}

// Every libacl call's failure: a refusal carries no ACL, and the work file
// then keeps none of its own; anything else stops with its DOS error,
// ENOMEM with 14.
TEST_F(XattrsTest, AclFailuresThroughTheSeam) {
  NeedAcls();
  struct Case {
    AclCall call;
    int error;
    bool source_acl;
    int expected;
    std::string after;  // the work file's ACL when the copy succeeds
  };
  const std::vector<Case> cases = {
      {AclCall::kGet, ENOTSUP, true, 0, kNone},
      {AclCall::kGet, EOPNOTSUPP, true, 0, kNone},
      {AclCall::kGet, EINVAL, true, 0, kNone},  // a malformed ACL
      {AclCall::kGet, EACCES, true, 0, kNone},
      {AclCall::kGet, ENOMEM, true, err::kOutOfStringSpace, ""},
      {AclCall::kGet, EIO, true, err::kDeviceIo, ""},
      {AclCall::kEntry, EINVAL, true, err::kDeviceIo, ""},
      {AclCall::kEntry, ENOMEM, true, err::kOutOfStringSpace, ""},
      {AclCall::kTag, EINVAL, true, err::kDeviceIo, ""},
      {AclCall::kPermset, EINVAL, true, err::kDeviceIo, ""},
      {AclCall::kClear, EINVAL, true, err::kDeviceIo, ""},
      {AclCall::kSet, EPERM, true, 0, kNone},
      {AclCall::kSet, ENOTSUP, true, 0, kNone},
      {AclCall::kSet, ENOSPC, true, 0, kNone},
      {AclCall::kSet, E2BIG, true, 0, kNone},
      {AclCall::kSet, ENOMEM, true, err::kOutOfStringSpace, ""},
      {AclCall::kSet, EIO, true, err::kDeviceIo, ""},
      {AclCall::kSet, EROFS, true, err::kWriteProtected, ""},
      {AclCall::kRemove, ENODATA, false, 0, kInherited},
      {AclCall::kRemove, ENOTSUP, false, 0, kInherited},
      {AclCall::kRemove, EIO, false, err::kDeviceIo, ""},
      {AclCall::kRemove, ENOMEM, false, err::kOutOfStringSpace, ""},
      {AclCall::kNone, 0, true, 0, "u::rw-,u:2002:rw-,g::---,g:2003:rw-,m::rw-,o::r--"},
  };
  PosixCalls calls;
  calls.acl_get_fd = GetAcl;
  calls.acl_get_entry = GetEntry;
  calls.acl_get_tag_type = GetTag;
  calls.acl_get_permset = GetPermset;
  calls.acl_clear_perms = ClearPerms;
  calls.acl_set_fd = SetAclOf;
  calls.fremovexattr = Remove;
  for (const Case& c : cases) {
    SCOPED_TRACE("call " + std::to_string(static_cast<int>(c.call)) + ": " + std::strerror(c.error));
    ASSERT_TRUE(fremovexattr(from_, kAccessAclName) == 0 || errno == ENODATA);
    if (c.source_acl) {
      ASSERT_TRUE(SetAcl(from_, kTeamAcl));
    }
    ASSERT_TRUE(SetAcl(to_, kInherited));
    failing = c.call;
    failing_errno = c.error;
    EXPECT_EQ(Carry(calls, false), c.expected);
    failing = AclCall::kNone;
    if (c.expected == 0) {
      EXPECT_EQ(AclText(to_), c.after);
    }
  }
}

}  // namespace
}  // namespace korva
