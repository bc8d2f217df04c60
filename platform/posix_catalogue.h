// The catalogue of the texts the project added, through the C library's
// gettext: Japanese where the user's locale asks for it and its character
// set can show it, English everywhere else.
#ifndef KORVA_PLATFORM_POSIX_CATALOGUE_H_
#define KORVA_PLATFORM_POSIX_CATALOGUE_H_

#include <string>
#include <string_view>

#include "host/catalogue.h"

namespace korva {

class PosixCatalogue : public Catalogue {
 public:
  // Takes LC_MESSAGES from the environment (LC_CTYPE is taken already;
  // `codeset` is its character set) and binds the catalogue found nearest
  // the running program. Changes the process's locale: for the process's
  // own host only.
  explicit PosixCatalogue(std::string_view codeset);

  std::string_view Translate(const char* english) const override;

 private:
  bool translates_ = false;
};

// Whether a character set can show the Japanese texts: UTF-8 and the
// Shift-JIS family. ASCII and every other one get the English texts.
bool CanShowJapanese(std::string_view codeset);

// Where the catalogue of a program at `program` (its resolved path) is
// looked for, nearest first: share/locale beside the bin/ it is installed
// in, locale/ beside it in the build tree, then `installed` (the install
// prefix's, compiled in). The first that holds korva98's Japanese
// catalogue is taken; "" when none does.
std::string CatalogueDirectory(const std::string& program, const std::string& installed);

}  // namespace korva

#endif  // KORVA_PLATFORM_POSIX_CATALOGUE_H_
