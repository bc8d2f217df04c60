// The destinations a header can name, looked up by the field as written:
// the excluded names and the board section names, upper-cased once, in
// one hash table, so that a header costs one probe instead of a compare
// with every name.
#ifndef KORVA_SIGNER_DESTINATION_INDEX_H_
#define KORVA_SIGNER_DESTINATION_INDEX_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/text_line.h"

namespace korva {

// What a destination decides.
struct Destination {
  bool excluded = false;  // its messages pass unchanged
  int board = -1;         // the first board section of that name, or -1
};

class DestinationIndex {
 public:
  // Slots 1 to `last_excluded` of `excluded` and 1 to `last_board` of
  // `boards`, the names as written; slots past the lists' ends are left
  // out, as a search of them leaves them.
  template <std::size_t E, std::size_t B>
  DestinationIndex(const std::array<TextLine, E>& excluded, int last_excluded,
                   const std::array<TextLine, B>& boards, int last_board) {
    static_assert(2 * (E - 1 + B - 1) <= kSlots, "room for every name twice over");
    for (int i = 1; i <= std::min(last_excluded, static_cast<int>(E) - 1); ++i) {
      if (Entry* entry = EntryFor(UpperCase(excluded[static_cast<std::size_t>(i)]))) {
        entry->destination.excluded = true;
      }
    }
    // The first board section of a name is the one a search finds.
    for (int i = 1; i <= std::min(last_board, static_cast<int>(B) - 1); ++i) {
      Entry* entry = EntryFor(UpperCase(boards[static_cast<std::size_t>(i)]));
      if (entry && entry->destination.board < 0) entry->destination.board = i;
    }
  }

  // The destination `key`, upper-cased (UpperCase), names: the first
  // slot whose name upper-cased is the key.
  Destination Find(std::string_view key) const;
  // The same for a field of bytes below 0x80 as written: it is upper-cased
  // on the fly, as UpperCase would.
  Destination FindAscii(std::string_view field) const;

 private:
  struct Entry {
    TextLine name;  // empty: a free slot
    Destination destination;
  };
  static constexpr std::size_t kSlots = 64;  // at least twice the names there can be

  // The entry of the upper-cased `name`, made when it is new; none for an
  // empty name, which matches no field a header can open a body with.
  Entry* EntryFor(const TextLine& name);
  template <typename Upper>
  Destination Probe(std::string_view field, const Upper& upper) const;

  std::array<Entry, kSlots> entries_;
};

}  // namespace korva

#endif  // KORVA_SIGNER_DESTINATION_INDEX_H_
