/*
 * Tells what a reading failure met; the refusal flag is tested first, as it outranks the error
 * number.
 */
#include "check/contents_failure.h"

#include "ground/dos_errors.h"

namespace korva {

ContentsFailure ContentsFailureOf(int code, bool refused) {
  if (refused) return ContentsFailure::kRefused;
  if (code == err::kInputPastEnd) return ContentsFailure::kPastEnd;
  if (code == err::kIllegalArgument) return ContentsFailure::kLineTooLong;
  return ContentsFailure::kNone;
}

}  // namespace korva
