#include "lines/encoding.h"

#include "lines/line_scan.h"

namespace korva {
namespace {


}  // namespace

Encoding EncodingScan::encoding() const {
  if (bom_) return Encoding::kUtf8;
  if (high_at_ == kNone) return Encoding::kAscii;
  if (invalid_at_ != kNone || needed_ > 0 || long_at_ == kNone) return Encoding::kShiftJis;
  return Encoding::kUtf8;
}

void EncodingScan::EndLine() {
  if (needed_ > 0 && !settled()) invalid_at_ = sequence_at_;
  needed_ = 0;
}

// The ranges are those of well-formed UTF-8: no overlong form (0xC0,
// 0xC1, 0xE0 before 0xA0, 0xF0 before 0x90), no surrogate (0xED from
// 0xA0) and nothing above U+10FFFF (0xF4 from 0x90, 0xF5 and up).
void EncodingScan::StartSequence(unsigned char lead, std::int64_t at) {
  sequence_at_ = at;
  low_ = 0x80;
  high_ = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length_ = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length_ = 3;
    if (lead == 0xE0) low_ = 0xA0;
    if (lead == 0xED) high_ = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length_ = 4;
    if (lead == 0xF0) low_ = 0x90;
    if (lead == 0xF4) high_ = 0x8F;
  } else {
    invalid_at_ = at;
    return;
  }
  needed_ = length_ - 1;
}

void EncodingScan::ContinueSequence(unsigned char next) {
  if (next < low_ || next > high_) {
    invalid_at_ = sequence_at_;
    needed_ = 0;
    return;
  }
  low_ = 0x80;
  high_ = 0xBF;
  if (--needed_ > 0 || length_ < 3) return;
  if (long_at_ == kNone) long_at_ = sequence_at_;
}

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

void EncodingScan::Scan(const char* bytes, std::size_t size, std::int64_t offset) {
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes);
  const auto* at = begin;
  const auto* end = at + size;
  while (at < end && !settled()) {
    if (needed_ > 0) {
      ContinueSequence(*at++);
      continue;
    }
    at += SkipAscii(reinterpret_cast<const char*>(at), static_cast<std::size_t>(end - at));
    // Whole sequences of the common kinds within these bytes go at once:
    // two bytes, and three without a bound of their own (not 0xE0, 0xED).
    // Japanese in UTF-8 is mostly such three-byte sequences in a row.
    while (end - at >= 3) {
      const unsigned char lead = at[0];
      if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && IsContinuation(at[1]) &&
          IsContinuation(at[2])) {
        if (long_at_ == kNone) break;  // the first one: noted below
        at += 3;
      } else if (lead >= 0xC2 && lead <= 0xDF && IsContinuation(at[1])) {
        if (high_at_ == kNone) break;
        at += 2;
      } else {
        break;
      }
    }
    if (at == end) return;
    if (*at < 0x80) continue;
    const std::int64_t here = offset + (at - begin);
    if (high_at_ == kNone) high_at_ = here;
    StartSequence(*at++, here);
  }
}

}  // namespace korva
