// UTF-8's byte-order mark, which no Shift-JIS text starts with: the
// reader tells a UTF-8 file by it, the checker shows and strips it.
#ifndef KORVA_GROUND_BYTE_ORDER_MARK_H_
#define KORVA_GROUND_BYTE_ORDER_MARK_H_

#include <string_view>

namespace korva {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The mark written as escapes, as the checker shows it and as sed reads it.
inline constexpr std::string_view kByteOrderMarkEscaped = "\\xEF\\xBB\\xBF";

constexpr bool StartsWithByteOrderMark(std::string_view bytes) {
  return bytes.starts_with(kByteOrderMark);
}

}  // namespace korva

#endif  // KORVA_GROUND_BYTE_ORDER_MARK_H_
