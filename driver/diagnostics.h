// The line on standard error that tells a script what failed, and on
// which file. Standard output keeps the screen texts; this line comes
// besides them.
#ifndef KORVA_DRIVER_DIAGNOSTICS_H_
#define KORVA_DRIVER_DIAGNOSTICS_H_

#include <string>
#include <string_view>

#include "config/loader.h"
#include "text/fatal_error.h"

namespace korva {

// "korva98: MAIL.TXT: ファイルが見つかりません(ERR=53)"; without the file
// part when the failure concerns no file.
std::string FatalErrorLine(const FatalError& error);

// "korva98: korva.cfg: " and the reason the block was rejected.
std::string RejectionLine(std::string_view config_file, const Rejection& rejection,
                          int sign_capacity);

// "korva98: --x: 不明なオプションです"
std::string UnknownOptionLine(std::string_view option);

}  // namespace korva

#endif  // KORVA_DRIVER_DIAGNOSTICS_H_
