#include "signer/destination_index.h"

#include "ground/sjis.h"

namespace korva {
namespace {

// The slot a name starts its search at, from its length and three of
// its bytes as `upper` gives them: a few operations however long the
// name, and names that share all four are told apart by the probe.
template <typename Upper>
std::size_t Hash(std::string_view bytes, const Upper& upper) {
  const std::size_t size = bytes.size();
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(upper(bytes[at])); };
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

DestinationIndex::Entry* DestinationIndex::EntryFor(const TextLine& name) {
  // The table holds no empty name: an empty slot ends a search.
  if (name.empty()) return nullptr;
  for (std::size_t slot = Hash(name, AsWritten{});; ++slot) {
    Entry& entry = entries_[slot % kSlots];
    if (entry.name.empty()) entry.name = name;
    if (entry.name == name) return &entry;
  }
}

template <typename Upper>
Destination DestinationIndex::Probe(std::string_view field, const Upper& upper) const {
  if (field.empty()) return {};
  for (std::size_t slot = Hash(field, upper);; ++slot) {
    const Entry& entry = entries_[slot % kSlots];
    if (entry.name.empty()) return {};
    if (entry.name.size() != field.size()) continue;
    std::size_t i = 0;
    while (i < field.size() && upper(field[i]) == entry.name[i]) ++i;
    if (i == field.size()) return entry.destination;
  }
}

Destination DestinationIndex::Find(std::string_view key) const { return Probe(key, AsWritten{}); }

Destination DestinationIndex::FindAscii(std::string_view field) const { return Probe(field, AsciiUpperCased{}); }

}  // namespace korva
