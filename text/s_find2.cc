#include "text/s_find2.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace korva {

int S_FIND2(std::span<const TextLine> list, const TextLine& key, int first, int last, bool nocase,
            bool exact) {
  // By substring an empty key would match every slot.
  if (key.empty() && !exact) return -1;
  // Only the substring search without case needs upper-cased copies; the
  // key's is made once, the slot's buffer reused.
  TextLine upper_key;
  TextLine upper_slot;
  if (nocase && !exact) UpperCaseInto(key, upper_key);
  auto matches = [&](const TextLine& slot) {
    if (exact) return nocase ? EqualIgnoringCase(slot, key) : slot == key;
    if (!nocase) return FindByte(slot, key) != 0;
    UpperCaseInto(slot, upper_slot);
    return FindByte(upper_slot, upper_key) != 0;
  };
  const int from = std::max(first, 0);
  const auto to = std::min<std::ptrdiff_t>(last, std::ssize(list) - 1);
  for (int i = from; i <= to; ++i) {
    if (matches(list[static_cast<std::size_t>(i)])) return i;
  }
  return -1;
}

}  // namespace korva
