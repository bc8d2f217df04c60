// S_FIND2: searches a slice of a list of strings for a key.
#ifndef KORVA_TEXT_S_FIND2_H_
#define KORVA_TEXT_S_FIND2_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "ground/byte_words.h"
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
  // their case as UpperCase folds it, with no copy. Inline for the common
  // key, a name of up to 8 bytes whose 8 bytes from its start stay within
  // their page: its word is loaded at once, the bytes past it dropped.
  Found FindAscii(std::string_view key) const {
    if (key.size() - 1 < kWord && !WordCrossesPage(key.data())) {
      return SearchShortIgnoringAsciiCase(LoadedWord(key.data(), key.size()), key.size());
    }
    return FindAsciiAnyKey(key);
  }

 private:
  // The bytes of a word, and how many bytes of a name the words of an
  // entry hold.
  static constexpr std::size_t kWord = 8;
  static constexpr std::size_t kWordBytes = 2 * kWord;
  // The bits of the first n bytes of a word as LoadWord gives it, for n
  // up to 8.
  static constexpr std::array<std::uint64_t, kWord + 1> kFirstBytes = [] {
    std::array<std::uint64_t, kWord + 1> masks{};
    for (std::size_t n = 1; n <= kWord; ++n) masks[n] = masks[n - 1] | std::uint64_t{0xFF} << 8 * (n - 1);
    return masks;
  }();
  static constexpr std::uintptr_t kPageSize = 4096;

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

  // Whether the 8 bytes from `bytes` reach into the next page.
  static bool WordCrossesPage(const char* bytes) {
    return (reinterpret_cast<std::uintptr_t>(bytes) & (kPageSize - 1)) > kPageSize - kWord;
  }
  // The word of the `size` bytes (1 to 8) from `bytes`, whose 8 bytes stay
  // within their page: loaded with what follows them, where the load
  // cannot fault, and those bytes dropped (read but never used, no fault
  // for the address checker to report). One plain load, as LoadWord's
  // copy would be checked apart from this function.
  __attribute__((no_sanitize("address"))) static std::uint64_t LoadedWord(const char* bytes,
                                                                         std::size_t size) {
    using Unaligned __attribute__((aligned(1), may_alias)) = std::uint64_t;
    std::uint64_t word = *reinterpret_cast<const Unaligned*>(bytes);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word & kFirstBytes[size];
  }
  // The words of `bytes`, read from within `bytes` alone.
  static Words WordsOf(std::string_view bytes);

  // The entry a name starts its search at, from its length and its first
  // eight bytes with bit 5 of each set (FoldedLetter): the same for an
  // upper-cased name and any key that matches it, whatever its case. One
  // multiplication, whose top bits mix all of them; names that share these
  // are told apart by the probe.
  static std::size_t Hash(std::uint64_t low, std::size_t size) {
    const std::uint64_t folded = low | EveryByte(0x20);
    return static_cast<std::size_t>(((folded ^ size) * 0x9E3779B97F4A7C15ull) >> 58);
  }

  // The slots of an ASCII key of 1 to 8 bytes, `key` its word: its
  // letters may differ from the name's in bit 5 alone, as a-z from A-Z,
  // and from nothing else, as UpperCase folds nothing else below 0x80. A
  // name of its length has no high word.
  Found SearchShortIgnoringAsciiCase(std::uint64_t key, std::size_t size) const {
    for (std::size_t at = Hash(key, size);; at = (at + 1) % kEntries) {
      const Entry& entry = entries_[at];
      if (entry.size == size && ((key ^ entry.words.low) & entry.kept.low) == 0) return entry.found;
      if (entry.size == 0) return Found{-1, -1};
    }
  }
  // FindAscii for any other key, out of line.
  Found FindAsciiAnyKey(std::string_view key) const;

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

  // Twice the names there can be, so that a search ends soon at a free
  // entry; Hash gives one of them.
  static constexpr std::size_t kEntries = 2 * kCapacity;
  static_assert(kEntries == 64);

  std::array<Entry, kEntries> entries_;
  std::array<TextLine, kEntries> names_;  // entries_[i]'s whole name upper-cased
  Found empty_{-1, -1};  // the first empty slot of each list, which an empty key finds
};

}  // namespace korva

#endif  // KORVA_TEXT_S_FIND2_H_
