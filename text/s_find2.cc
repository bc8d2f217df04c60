#include "text/s_find2.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

#include "ground/sjis.h"
#include "text/fatal_error.h"

namespace korva {
namespace {

// The slots of `slice` that S_FIND2 visits, as first and last index.
std::pair<int, int> Visited(const FindSlice& slice) {
  return {std::max(slice.first, 0),
          static_cast<int>(std::min<std::ptrdiff_t>(slice.last, std::ssize(slice.list) - 1))};
}

// The entry a name starts its search at, from its length and three of its
// bytes, each with its letter case folded (FoldedLetter): a few operations
// however long the name, the same for a name, its upper-casing and an
// ASCII key of any case, and names that share all four are told apart by
// the probe.
std::size_t Hash(std::string_view bytes) {
  const std::size_t size = bytes.size();
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(FoldedLetter(bytes[at])); };
  return size * 37 + byte(0) * 7 + byte(size / 2) * 3 + byte(size - 1);
}

// The upper-casings as types, so that each probe has its own inline.
struct AsWritten {
  char operator()(char c) const { return c; }
};
struct AsciiUpperCased {
  char operator()(char c) const { return AsciiUpper(c); }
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

S_FIND2Index::Entry& S_FIND2Index::EntryFor(const TextLine& name) {
  // The table holds no empty name: a free entry ends a search.
  for (std::size_t at = Hash(name);; ++at) {
    Entry& entry = entries_[at % kEntries];
    if (entry.name.empty()) entry.name = name;
    if (entry.name == name) return entry;
  }
}

template <typename Upper>
S_FIND2Index::Found S_FIND2Index::Probe(std::string_view key, const Upper& upper) const {
  if (key.empty()) return empty_;
  for (std::size_t at = Hash(key);; ++at) {
    const Entry& entry = entries_[at % kEntries];
    if (entry.name.empty()) return Found{-1, -1};
    if (entry.name.size() != key.size()) continue;
    std::size_t i = 0;
    while (i < key.size() && upper(key[i]) == entry.name[i]) ++i;
    if (i == key.size()) return entry.found;
  }
}

S_FIND2Index::Found S_FIND2Index::Find(std::string_view key) const {
  return Probe(UpperCase(key), AsWritten{});
}

S_FIND2Index::Found S_FIND2Index::FindAscii(std::string_view key) const {
  return Probe(key, AsciiUpperCased{});
}

}  // namespace korva
