// S_FIND2: searches a slice of a list of strings for a key.
#ifndef KORVA_TEXT_S_FIND2_H_
#define KORVA_TEXT_S_FIND2_H_

#include <span>

#include "text/text_line.h"

namespace korva {

// The first slot i in first ... last whose text matches `key`, or -1.
// With `exact` the slot must equal the key, else hold it (byte search).
// With `nocase` both sides are compared upper-cased (UpperCase). An empty key
// without `exact` matches nothing. Slots outside `list` are never visited.
int S_FIND2(std::span<const TextLine> list, const TextLine& key, int first, int last, bool nocase,
            bool exact);

}  // namespace korva

#endif  // KORVA_TEXT_S_FIND2_H_
