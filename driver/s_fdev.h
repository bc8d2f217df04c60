// S_FDEV: takes the blanks out of a file name and splits off its extension.
#ifndef KORVA_DRIVER_S_FDEV_H_
#define KORVA_DRIVER_S_FDEV_H_

#include "text/text_line.h"

namespace korva {

// On return `file` has lost its half-width blanks, `base` holds the part
// before the first "." and `ext` the part after it.
void S_FDEV(TextLine& base, TextLine& ext, TextLine& file);

}  // namespace korva

#endif  // KORVA_DRIVER_S_FDEV_H_
