/*
 * Builds small catalogue images in memory and reads them back through MoCatalogue. MoImage lays
 * out a sound image in either byte order, writing its numbers with PutWord. The first test looks
 * up texts at both ends of the table and between them; the second feeds in an empty image and
 * damaged copies, and expects no translations.
 */
#include "text/mo_catalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace korva {
namespace {

void PutWord(std::string* image, std::size_t at, std::uint32_t word, bool swapped) {
  for (int i = 0; i < 4; ++i) {
    // Low byte first, or high byte first when swapped: 0x950412DE starts with DE or with 95.
    const int shift = swapped ? 24 - 8 * i : 8 * i;
    (*image)[at + i] = static_cast<char>((word >> shift) & 0xFF);
  }
}

// A .mo image as msgfmt lays it out: header, the two tables, the texts,
// originals sorted; in either byte order.
std::string MoImage(std::vector<std::pair<std::string, std::string>> pairs, bool swapped = false) {
  const std::uint32_t count = static_cast<std::uint32_t>(pairs.size());
  const std::uint32_t originals = 28;
  const std::uint32_t translations = originals + 8 * count;
  // The zero fill also supplies the revision at byte 4, whose high half the reader requires to be
  // 0.
  std::string image(translations + 8 * count, '\0');
  PutWord(&image, 0, 0x950412DE, swapped);
  PutWord(&image, 8, count, swapped);
  PutWord(&image, 12, originals, swapped);
  PutWord(&image, 16, translations, swapped);
  for (int table = 0; table < 2; ++table) {
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::string& text = table == 0 ? pairs[i].first : pairs[i].second;
      const std::uint32_t entry = (table == 0 ? originals : translations) + 8 * i;
      PutWord(&image, entry, static_cast<std::uint32_t>(text.size()), swapped);
      // The size before the append is where the text will start: with five pairs, the first offset
      // is 28 + 2 * 40 = 108.
      PutWord(&image, entry + 4, static_cast<std::uint32_t>(image.size()), swapped);
      image += text;
      image.push_back('\0');
    }
  }
  return image;
}

// Keep these in byte order of the originals, as MoImage does not sort and Translate searches by
// halves: the empty text, then '%', 'A', 'U', 'z'.
const std::vector<std::pair<std::string, std::string>> kPairs = {
    {"", "Content-Type: text/plain; charset=CP932\n"},
    {"%1$s is missing.", "%1$s \x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x60"},
    {"A", "first"},
    {"Untranslated yet.", ""},
    {"zz last", "last"},
};

TEST(MoCatalogueTest, FindsEveryTextFromTheFirstToTheLastInEitherByteOrder) {
  for (bool swapped : {false, true}) {
    const std::string image = MoImage(kPairs, swapped);
    MoCatalogue catalogue(image);
    EXPECT_EQ(catalogue.size(), kPairs.size()) << swapped;
    EXPECT_EQ(catalogue.Translate("A"), "first") << swapped;
    EXPECT_EQ(catalogue.Translate("zz last"), "last") << swapped;
    EXPECT_EQ(catalogue.Translate("%1$s is missing."), kPairs[1].second) << swapped;
    // Not there, before the first, past the last, or with no translation:
    // the English text.
    for (const char* english : {"B", "!", "zzz", "Untranslated yet."}) {
      EXPECT_EQ(catalogue.Translate(english), english) << swapped;
    }
  }
}

// A damaged image translates nothing rather than reading past its end.
TEST(MoCatalogueTest, AnImageItCannotTrustTranslatesNothing) {
  const std::string whole = MoImage(kPairs);
  std::string bad_magic = whole;
  bad_magic[0] = 'X';
  std::string huge_count = whole;
  PutWord(&huge_count, 8, 0x10000000, false);
  std::string text_past_end = whole;
  // The offset word of original 2, "A", is at 28 + 16 + 4 = 48; set to the image's size, it leaves
  // no room for the text.
  PutWord(&text_past_end, 28 + 8 * 2 + 4, static_cast<std::uint32_t>(whole.size()), false);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"header cut off", whole.substr(0, 20)},
      {"tables cut off", whole.substr(0, 40)},
      {"texts cut off", whole.substr(0, whole.size() - 3)},
      {"not a catalogue", bad_magic},
      {"count past the end", huge_count},
      {"a text past the end", text_past_end},
  };
  for (const auto& [name, image] : cases) {
    MoCatalogue catalogue(image);
    EXPECT_EQ(catalogue.size(), 0u) << name;
    EXPECT_EQ(catalogue.Translate("A"), "A") << name;
  }
}

}  // namespace
}  // namespace korva
