// The Japanese catalogue a Windows build carries in the program (there is
// no libintl for it): po/ja.po compiled by msgfmt in CP932, embedded at
// build time, chosen by the user's interface language.
#ifndef KORVA_PLATFORM_WIN32_CATALOGUE_H_
#define KORVA_PLATFORM_WIN32_CATALOGUE_H_

#include <cstddef>

#include "text/mo_catalogue.h"

namespace korva {

extern const char kJapaneseCatalogue[];
extern const std::size_t kJapaneseCatalogueSize;

// True when the user's interface language is Japanese.
bool UserReadsJapanese();

}  // namespace korva

#endif  // KORVA_PLATFORM_WIN32_CATALOGUE_H_
