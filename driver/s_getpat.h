// S_GETPAT: splits a file argument into its directory part and the rest.
#ifndef KORVA_DRIVER_S_GETPAT_H_
#define KORVA_DRIVER_S_GETPAT_H_

#include "text/text_line.h"

namespace korva {

// On entry `file` holds the argument; on return `path` holds everything up
// to and including the last ":", "\" or "/" and `file` what follows it.
void S_GETPAT(TextLine& file, TextLine& path);

}  // namespace korva

#endif  // KORVA_DRIVER_S_GETPAT_H_
