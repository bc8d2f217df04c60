// Telling a UTF-8 file from a Shift-JIS one by the bytes of its lines, as
// they are read: signatures of one encoding written into a file of the
// other make text that is valid in neither.
//
// A file is UTF-8 when the bytes scanned are all valid UTF-8 and hold at
// least one sequence of three or four bytes (Japanese in UTF-8 is three),
// or when it starts with the UTF-8 byte-order mark. It holds Shift-JIS
// when it has any other byte above 0x7F: a pair of half-width katakana
// such as 0xCF 0xB7 (ﾏｷ) is valid two-byte UTF-8 too, so two-byte
// sequences alone prove nothing. The first byte that is not UTF-8 settles
// it, and nothing after it is looked at, so that a Shift-JIS file costs a
// few bytes of scanning; an ASCII or UTF-8 file is scanned to its end,
// eight ASCII bytes at a step.
#ifndef KORVA_LINES_ENCODING_H_
#define KORVA_LINES_ENCODING_H_

#include <cstddef>
#include <cstdint>

#include "text/text_line.h"

namespace korva {

enum class Encoding {
  kAscii,     // no byte above 0x7F: either encoding may be mixed in
  kShiftJis,  // bytes above 0x7F that are not UTF-8 as above
  kUtf8,
};

// What the lines read of one file showed, for telling a clash of two.
struct FileEncoding {
  Encoding encoding = Encoding::kAscii;
  TextLine file;  // as opened
  // For kUtf8: where it showed, the byte-order mark or the first sequence
  // of three or four bytes: its line (from 1) and its byte offset in the
  // file (from 0).
  int line = 0;
  std::int64_t offset = 0;
};

// True when one of the two is UTF-8 and the other holds Shift-JIS.
constexpr bool Clash(Encoding a, Encoding b) {
  return (a == Encoding::kUtf8 && b == Encoding::kShiftJis) ||
         (a == Encoding::kShiftJis && b == Encoding::kUtf8);
}

class EncodingScan {
 public:
  static constexpr std::int64_t kNone = -1;

  // Scans `size` bytes that follow those scanned before; `offset` is the
  // file offset of bytes[0]. Does nothing once settled.
  void Scan(const char* bytes, std::size_t size, std::int64_t offset);
  // The bytes scanned so far end a line: a sequence left open there is
  // not UTF-8 (the line end is no continuation byte).
  void EndLine();
  // The file starts with the UTF-8 byte-order mark (its first three bytes,
  // told by the reader, which sees the file's bytes before any is dropped).
  void StartsWithByteOrderMark() { bom_ = true; }

  // Nothing that follows can change the answer: a byte that is not UTF-8
  // was met, or the file starts with the byte-order mark.
  bool settled() const { return invalid_at_ != kNone || bom_; }
  // The answer for the bytes scanned so far, a sequence left open counted
  // as not UTF-8.
  Encoding encoding() const;
  // A sequence has begun and not ended: the next byte decides it.
  bool open() const { return needed_ > 0; }
  // The offset of the first sequence of three or four bytes, or of the
  // byte-order mark; kNone when there is none.
  std::int64_t utf8_evidence() const { return bom_ ? 0 : long_at_; }
  // The offset of the first byte above 0x7F; kNone when there is none.
  std::int64_t first_high_byte() const { return high_at_; }

 private:
  void StartSequence(unsigned char lead, std::int64_t at);
  void ContinueSequence(unsigned char next);

  int needed_ = 0;                   // continuation bytes still to come
  unsigned char low_ = 0x80;         // the range of the next one
  unsigned char high_ = 0xBF;
  int length_ = 0;                   // of the open sequence
  std::int64_t sequence_at_ = 0;     // of the open sequence
  std::int64_t high_at_ = kNone;
  std::int64_t long_at_ = kNone;
  std::int64_t invalid_at_ = kNone;
  bool bom_ = false;
};

}  // namespace korva

#endif  // KORVA_LINES_ENCODING_H_
