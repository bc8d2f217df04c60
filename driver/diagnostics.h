// The line on standard error that tells a script what failed, and on
// which file. Standard output keeps the screen texts; this line comes
// besides them.
#ifndef KORVA_DRIVER_DIAGNOSTICS_H_
#define KORVA_DRIVER_DIAGNOSTICS_H_

#include <string>
#include <string_view>

#include "config/loader.h"
#include "host/catalogue.h"
#include "text/fatal_error.h"

namespace korva {

// "korva98: MAIL.TXT: File not found(ERR=53)", and ": " and the detail
// when the error has one; without the file part when the failure concerns
// no file. In the language of `texts`.
std::string FatalErrorLine(const FatalError& error, const Catalogue& texts);
// The same, naming the file `file` (the error's file as the user knows it).
std::string FatalErrorLine(const FatalError& error, std::string_view file, const Catalogue& texts);

// "korva98: korva.cfg: " and the reason the block was rejected.
std::string RejectionLine(std::string_view config_file, const Rejection& rejection,
                          int sign_capacity, const Catalogue& texts);

// "korva98: --x: Unknown option."
std::string UnknownOptionLine(std::string_view option, const Catalogue& texts);

}  // namespace korva

#endif  // KORVA_DRIVER_DIAGNOSTICS_H_
