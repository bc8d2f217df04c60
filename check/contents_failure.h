// Whether a failure is about what korva.cfg or the message file holds,
// and what it met there. --check explains such a failure at the line it
// concerns; a real run tells it by that explanation, with the way to see
// more, instead of by its error number alone.
#ifndef KORVA_CHECK_CONTENTS_FAILURE_H_
#define KORVA_CHECK_CONTENTS_FAILURE_H_

namespace korva {

enum class ContentsFailure {
  kNone,         // not about the contents: a file, a disk, memory
  kRefused,      // the reader refused what it met (a NUL, LF-only lines, a clash of encodings)
  kPastEnd,      // the file ended where more was needed (62)
  kLineTooLong,  // a line longer than 32767 bytes (5)
};

// For a failure with the error number `code` while a file was being read;
// `refused` when the reader refused what it met (LineFiles::LastRefusal).
// Outside a reading no failure is about the contents.
ContentsFailure ContentsFailureOf(int code, bool refused);

}  // namespace korva

#endif  // KORVA_CHECK_CONTENTS_FAILURE_H_
