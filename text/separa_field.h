// What the field scan of S_SEPARA (text/s_separa.h) finds and steps by:
// apart from S_SEPARA, so that the scan's templates (text/s_separa_scan.h)
// and S_SEPARA's own header each take them from here.
#ifndef KORVA_TEXT_SEPARA_FIELD_H_
#define KORVA_TEXT_SEPARA_FIELD_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korva {

// A field of a line as it stands there, and whether its bytes are all
// below 0x80. Two words, so that it is returned in registers.
struct SeparaField {
  const char* data = nullptr;
  std::uint32_t size = 0;
  std::uint32_t ascii = 1;  // 1 or 0: a word, so that no padding is masked on return

  std::string_view bytes() const { return {data, size}; }
};

// One step of the field scan: a bit for each of the first 32 bytes (byte i
// as bit i) that is the delimiter, and one for each from 0x80 up; the bits
// past the bytes there are stay 0.
inline constexpr std::size_t kSeparaBlock = 32;
struct SeparaBlock {
  std::uint32_t delimiters = 0;
  std::uint32_t high = 0;
};

}  // namespace korva

#endif  // KORVA_TEXT_SEPARA_FIELD_H_
