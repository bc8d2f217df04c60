#include "check/contents_failure.h"

#include <gtest/gtest.h>

#include "ground/dos_errors.h"

namespace korva {
namespace {

// A refusal wins over the number it fails with; of the numbers only 62
// and 5 are about the contents, and their neighbours are not.
TEST(ContentsFailureTest, TellsWhatAReadingFailureMet) {
  struct Case {
    int code;
    bool refused;
    ContentsFailure kind;
  };
  const Case cases[] = {
      {err::kPathAccess, true, ContentsFailure::kRefused},
      {err::kInputPastEnd, true, ContentsFailure::kRefused},
      {err::kIllegalArgument, true, ContentsFailure::kRefused},
      {err::kInputPastEnd, false, ContentsFailure::kPastEnd},
      {err::kIllegalArgument, false, ContentsFailure::kLineTooLong},
      {err::kPathAccess, false, ContentsFailure::kNone},
      {err::kDeviceIo, false, ContentsFailure::kNone},
      {err::kOutOfStringSpace, false, ContentsFailure::kNone},
      {61, false, ContentsFailure::kNone},
      {63, false, ContentsFailure::kNone},
      {4, false, ContentsFailure::kNone},
      {6, false, ContentsFailure::kNone},
      {0, false, ContentsFailure::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContentsFailureOf(c.code, c.refused), c.kind) << c.code << (c.refused ? " refused" : "");
  }
}

}  // namespace
}  // namespace korva
