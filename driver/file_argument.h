// The file argument of a run split into the parts the run names files by.
#ifndef KORVA_DRIVER_FILE_ARGUMENT_H_
#define KORVA_DRIVER_FILE_ARGUMENT_H_

#include "text/text_line.h"

namespace korva {

struct FileArgument {
  TextLine path;  // up to and including the last ":", "\" or "/"
  TextLine file;  // what follows it, its half-width blanks taken out
  TextLine base;  // the file's name before its first "."
};

// S_GETPAT, then S_FDEV on what follows the path: the one place a run
// takes a file name apart.
FileArgument SplitFileArgument(const TextLine& argument);

}  // namespace korva

#endif  // KORVA_DRIVER_FILE_ARGUMENT_H_
