#include "platform/posix_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace korva {
namespace {

struct ErrnoCase {
  int error;
  int dos;
};

TEST(PosixErrorsTest, EachErrnoHasItsDosNumber) {
  const std::vector<ErrnoCase> general = {
      {0, 0},          {ENOENT, 53},  {ENOTDIR, 76},      {EISDIR, 75}, {EACCES, 75},
      {EPERM, 75},     {ENOSPC, 61},  {EDQUOT, 61},       {EFBIG, 61},  {EROFS, 70},
      {ETXTBSY, 70},   {EBUSY, 70},   {EMFILE, 67},       {ENFILE, 67}, {ENAMETOOLONG, 64},
      {ELOOP, 64},     {EILSEQ, 64},  {EIO, 57},          {ENOMEM, 57},
  };
  for (const ErrnoCase& c : general) EXPECT_EQ(DosErrorForErrno(c.error), c.dos) << c.error;

  const std::vector<ErrnoCase> write = {{EIO, 25}, {ENOSPC, 61}, {EBUSY, 70}, {EACCES, 75}};
  for (const ErrnoCase& c : write) EXPECT_EQ(DosErrorForWriteErrno(c.error), c.dos) << c.error;

  // A message file that is a mount point (a bind-mounted file) cannot be
  // renamed over: EBUSY, the file held by something else.
  const std::vector<ErrnoCase> rename = {{0, 0},        {EACCES, 75}, {EPERM, 75}, {EROFS, 70},
                                         {EBUSY, 70},   {ENOENT, 53}, {EXDEV, 5},  {EINVAL, 5}};
  for (const ErrnoCase& c : rename) EXPECT_EQ(DosErrorForRenameErrno(c.error), c.dos) << c.error;
}

}  // namespace
}  // namespace korva
