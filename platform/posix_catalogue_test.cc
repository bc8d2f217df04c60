/*
 * Checks which character sets get Japanese texts, and which directory wins when catalogues are
 * laid out in scratch directories as for an installed, a built and a bare program.
 */
#include "platform/posix_catalogue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/scratch_dir.h"

namespace korva {
namespace {

TEST(PosixCatalogueTest, OnlyUtf8AndShiftJisShowJapanese) {
  for (const char* codeset : {"UTF-8", "utf8", "SHIFT_JIS", "SJIS", "CP932", "WINDOWS-31J"}) {
    EXPECT_TRUE(CanShowJapanese(codeset)) << codeset;
  }
  for (const char* codeset : {"ANSI_X3.4-1968", "ASCII", "ISO-8859-1", "EUC-JP", ""}) {
    EXPECT_FALSE(CanShowJapanese(codeset)) << codeset;
  }
}

// Makes one directory level per round, because mkdir does not create parents: "share/locale" gives
// share, share/locale, then ja and LC_MESSAGES below it. The file's content does not matter, as
// the lookup only asks for a regular file.
void PutCatalogue(const ScratchDir& dir, const std::string& locale) {
  std::string path = dir.path();
  for (const std::string& part : {locale, std::string("ja"), std::string("LC_MESSAGES")}) {
    std::string step;
    for (std::size_t from = 0; from <= part.size();) {
      const std::size_t slash = part.find('/', from);
      const std::size_t end = slash == std::string::npos ? part.size() : slash;
      path += "/" + part.substr(from, end - from);
      mkdir(path.c_str(), 0755);
      from = end + 1;
    }
  }
  dir.Put(path.substr(dir.path().size() + 1) + "/korva98.mo", "mo");
}

// Installed (bin/ beside share/locale), built (locale/ beside the
// program), else the install prefix's; nothing when none holds it.
TEST(PosixCatalogueTest, TheCatalogueNearestTheProgramIsFound) {
  ScratchDir installed;
  // The expected path runs through "bin/..", which the system resolves only if bin exists; the
  // program file itself is not needed.
  mkdir((installed / "bin").c_str(), 0755);
  PutCatalogue(installed, "share/locale");
  EXPECT_EQ(CatalogueDirectory(installed / "bin/korva98", "/nowhere"),
            installed / "bin/../share/locale");

  ScratchDir built;
  PutCatalogue(built, "locale");
  EXPECT_EQ(CatalogueDirectory(built / "korva98", "/nowhere"), built / "locale");

  ScratchDir prefix;
  PutCatalogue(prefix, "share/locale");
  ScratchDir bare;
  EXPECT_EQ(CatalogueDirectory(bare / "korva98", prefix / "share/locale"),
            prefix / "share/locale");
  // Here the install prefix is tried too but holds no catalogue, so the result is empty rather
  // than the prefix.
  EXPECT_EQ(CatalogueDirectory(bare / "korva98", bare / "share/locale"), "");
  EXPECT_EQ(CatalogueDirectory("", "/nowhere"), "");
}

}  // namespace
}  // namespace korva
