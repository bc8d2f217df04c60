/*
 * Looks up translations in place in the image's bytes. The constructor settles the byte order
 * first, since each later Word call depends on it, then checks both tables and every text range
 * before a lookup can use them. A failed check leaves the count at 0, so the search in Translate
 * ends at once and returns the English text.
 */
#include "text/mo_catalogue.h"

#include <cstring>

namespace korva {
namespace {

constexpr std::uint32_t kMagic = 0x950412DE;

std::uint32_t Swap(std::uint32_t word) {
  return (word >> 24) | ((word >> 8) & 0xFF00) | ((word << 8) & 0xFF0000) | (word << 24);
}

}  // namespace

MoCatalogue::MoCatalogue(std::string_view image) : image_(image) {
  if (image_.size() < 28) return;
  const std::uint32_t magic = Word(0);
  if (magic != kMagic) {
    if (Swap(magic) != kMagic) return;
    swapped_ = true;
  }
  if (Word(4) >> 16 != 0) return;  // a major revision this reader does not know
  const std::uint32_t count = Word(8);
  const std::uint32_t originals = Word(12);
  const std::uint32_t translations = Word(16);
  // Every entry of both tables, and the texts they point at, must lie
  // inside the image.
  for (std::uint32_t table : {originals, translations}) {
    // Dividing the room left keeps count * 8 from overflowing: in 100 bytes, a table at 28 may
    // have (100 - 28) / 8 = 9 entries.
    if (table > image_.size() || count > (image_.size() - table) / 8) return;
  }
  originals_ = originals;
  translations_ = translations;
  count_ = count;
  for (std::uint32_t i = 0; i < count; ++i) {
    for (std::uint32_t table : {originals, translations}) {
      const std::uint32_t length = Word(table + 8 * i);
      const std::uint32_t offset = Word(table + 8 * i + 4);
      // The bound leaves one byte after the text for its NUL: in 100 bytes, offset 90 allows
      // length 9 but not 10.
      if (offset > image_.size() || length >= image_.size() - offset) {
        count_ = 0;
        return;
      }
    }
  }
}

std::uint32_t MoCatalogue::Word(std::size_t at) const {
  std::uint32_t word;
  std::memcpy(&word, image_.data() + at, sizeof word);
  return swapped_ ? Swap(word) : word;
}

std::string_view MoCatalogue::Entry(std::uint32_t table, std::uint32_t index) const {
  return image_.substr(Word(table + 8 * index + 4), Word(table + 8 * index));
}

// msgfmt sorts the originals by their bytes: a binary search finds one.
std::string_view MoCatalogue::Translate(const char* english) const {
  // The result views either the image or `english` itself, so it lasts only as long as that one.
  const std::string_view wanted(english);
  std::uint32_t low = 0;
  std::uint32_t high = count_;
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    const std::string_view original = Entry(originals_, middle);
    if (original == wanted) {
      const std::string_view translation = Entry(translations_, middle);
      return translation.empty() ? wanted : translation;
    }
    if (original < wanted) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return wanted;
}

}  // namespace korva
