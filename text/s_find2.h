// S_FIND2: searches a slice of a list of strings for a key.
#ifndef KORVA_TEXT_S_FIND2_H_
#define KORVA_TEXT_S_FIND2_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "text/text_line.h"

namespace korva {

// The first slot i in first ... last whose text matches `key`, or -1.
// With `exact` the slot must equal the key, else hold it (byte search).
// With `nocase` both sides are compared upper-cased (UpperCase). An empty key
// without `exact` matches nothing. Slots outside `list` are never visited.
int S_FIND2(std::span<const TextLine> list, const TextLine& key, int first, int last, bool nocase,
            bool exact);

// The slots S_FIND2 searches in one list: list[first] to list[last].
struct FindSlice {
  std::span<const TextLine> list;
  int first = 0;
  int last = -1;
};

// S_FIND2(list, key, first, last, nocase = true, exact = true) for the
// same key in two lists at once, answered by one probe of a hash table
// made once: a header of a message looks its destination up so. The
// names are upper-cased once, when the table is made, and each entry
// holds the first 16 bytes of its name as two words, so that a key of up
// to 16 bytes is loaded as two words and compared with an entry in a few
// operations, an ASCII key in any case.
class S_FIND2Index {
 public:
  static constexpr std::size_t kLists = 2;
  // For each list, the slot S_FIND2 finds, or -1.
  using Found = std::array<int, kLists>;

  // Room for this many names in all (the slots of the lists), none of
  // them empty; more fail with error 5.
  static constexpr std::size_t kCapacity = 32;

  explicit S_FIND2Index(const std::array<FindSlice, kLists>& slices);

  // The slots of `key`, which is upper-cased first.
  Found Find(std::string_view key) const;
  // The same for a key of bytes below 0x80, its letters compared ignoring
  // their case as UpperCase folds it, with no copy.
  Found FindAscii(std::string_view key) const;

 private:
  // The first 16 bytes of a name (fewer when it is shorter, zeros past
  // its end) as two words as LoadBytes gives them.
  struct Words {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
  };
  struct Entry {
    Words words;             // of the upper-cased name
    Words kept;              // their bits but bit 5 of the letters A-Z
    std::uint32_t size = 0;  // of the name; 0: a free entry
    Found found{-1, -1};
  };

  // The words of `bytes`, read from within `bytes` alone.
  static Words WordsOf(std::string_view bytes);
  // The entry of the upper-cased `name`, made when it is new.
  Entry& EntryFor(const TextLine& name);
  // The slots of `key`, compared with the names as Compare says. Search
  // takes a key that is not empty, kLong for one longer than the words.
  template <typename Compare>
  Found Probe(std::string_view key) const;
  template <typename Compare, bool kLong>
  Found Search(std::string_view key) const;
  template <typename Compare>
  Found SearchLong(std::string_view key) const;

  // Twice the names there can be, so that a search ends soon at a free entry.
  static constexpr std::size_t kEntries = 2 * kCapacity;

  std::array<Entry, kEntries> entries_;
  std::array<TextLine, kEntries> names_;  // entries_[i]'s whole name upper-cased
  Found empty_{-1, -1};  // the first empty slot of each list, which an empty key finds
};

}  // namespace korva

#endif  // KORVA_TEXT_S_FIND2_H_
