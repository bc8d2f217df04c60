#include "text/s_find2.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include "ground/byte_words.h"
#include "ground/sjis.h"
#include "text/fatal_error.h"

namespace korva {
namespace {

// The slots of `slice` that S_FIND2 visits, as first and last index.
std::pair<int, int> Visited(const FindSlice& slice) {
  return {std::max(slice.first, 0),
          static_cast<int>(std::min<std::ptrdiff_t>(slice.last, std::ssize(slice.list) - 1))};
}

// How a key is compared with an upper-cased name, as types, so that each
// probe has its own inline: a word of the key with a word of the name
// (`kept`: the bits that must be the same), and a byte of the key past
// the words with the name's byte.
struct AsWritten {
  static bool SameWord(std::uint64_t key, std::uint64_t name, std::uint64_t) { return key == name; }
  static bool SameByte(char key, char name) { return key == name; }
};
// An ASCII key: its letters may differ from the name's in bit 5 alone,
// as a-z from A-Z, and from nothing else, as UpperCase folds nothing else
// below 0x80.
struct IgnoringAsciiCase {
  static bool SameWord(std::uint64_t key, std::uint64_t name, std::uint64_t kept) {
    return ((key ^ name) & kept) == 0;
  }
  static bool SameByte(char key, char name) { return AsciiUpper(key) == name; }
};

}  // namespace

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
  const auto [from, to] = Visited(FindSlice{list, first, last});
  for (int i = from; i <= to; ++i) {
    if (matches(list[static_cast<std::size_t>(i)])) return i;
  }
  return -1;
}

S_FIND2Index::S_FIND2Index(const std::array<FindSlice, kLists>& slices) {
  std::size_t names = 0;
  for (const FindSlice& slice : slices) {
    const auto [from, to] = Visited(slice);
    names += static_cast<std::size_t>(std::max(to - from + 1, 0));
  }
  if (names > kCapacity) Fail(err::kIllegalArgument);
  for (std::size_t list = 0; list < kLists; ++list) {
    const auto [from, to] = Visited(slices[list]);
    // The first slot of a name is the one a search finds.
    for (int i = from; i <= to; ++i) {
      const TextLine& name = slices[list].list[static_cast<std::size_t>(i)];
      int& found = name.empty() ? empty_[list] : EntryFor(UpperCase(name)).found[list];
      if (found < 0) found = i;
    }
  }
}

inline S_FIND2Index::Words S_FIND2Index::WordsOf(std::string_view bytes) {
  const std::size_t size = bytes.size();
  Words words;
  words.low = LoadBytes(bytes.data(), std::min<std::size_t>(size, 8));
  if (size > 8) words.high = LoadBytes(bytes.data() + 8, std::min<std::size_t>(size - 8, 8));
  return words;
}

S_FIND2Index::Entry& S_FIND2Index::EntryFor(const TextLine& name) {
  const Words words = WordsOf(name);
  // All bits but bit 5 of the bytes A-Z.
  const auto kept = [](std::uint64_t word) { return ~(BytesBetween(word, 'A', 'Z') >> 2); };
  // The table holds no empty name: a free entry ends a search.
  for (std::size_t at = Hash(words.low, name.size());; ++at) {
    Entry& entry = entries_[at % kEntries];
    if (entry.size == 0) {
      entry.words = words;
      entry.kept = Words{kept(words.low), kept(words.high)};
      entry.size = static_cast<std::uint32_t>(name.size());
      names_[at % kEntries] = name;
    }
    if (names_[at % kEntries] == name) return entry;
  }
}

template <typename Compare, bool kLong>
S_FIND2Index::Found S_FIND2Index::Search(std::string_view key) const {
  const Words words = WordsOf(key);
  // The bytes past the words of a long key.
  const auto tail_matches = [&](const TextLine& name) {
    for (std::size_t i = kWordBytes; i < key.size(); ++i) {
      if (!Compare::SameByte(key[i], name[i])) return false;
    }
    return true;
  };
  for (std::size_t at = Hash(words.low, key.size());; ++at) {
    const Entry& entry = entries_[at % kEntries];
    if (entry.size == key.size() && Compare::SameWord(words.low, entry.words.low, entry.kept.low) &&
        Compare::SameWord(words.high, entry.words.high, entry.kept.high) &&
        (!kLong || tail_matches(names_[at % kEntries]))) {
      return entry.found;
    }
    if (entry.size == 0) return Found{-1, -1};
  }
}

template <typename Compare>
[[gnu::noinline]] S_FIND2Index::Found S_FIND2Index::SearchLong(std::string_view key) const {
  return Search<Compare, true>(key);
}

template <typename Compare>
S_FIND2Index::Found S_FIND2Index::Probe(std::string_view key) const {
  if (key.empty()) return empty_;
  // A key longer than the words, rare, is searched out of line, so that
  // a short one needs few registers.
  if (key.size() > kWordBytes) return SearchLong<Compare>(key);
  return Search<Compare, false>(key);
}

S_FIND2Index::Found S_FIND2Index::Find(std::string_view key) const {
  return Probe<AsWritten>(UpperCase(key));
}

S_FIND2Index::Found S_FIND2Index::FindAsciiAnyKey(std::string_view key) const {
  return Probe<IgnoringAsciiCase>(key);
}

}  // namespace korva
