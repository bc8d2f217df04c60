/*
 * S_GETPAT takes the path out of split.file in place, so S_FDEV must follow it; ext is discarded.
 */
#include "driver/file_argument.h"

#include "driver/s_fdev.h"
#include "driver/s_getpat.h"

namespace korva {

FileArgument SplitFileArgument(const TextLine& argument) {
  FileArgument split;
  split.file = argument;
  S_GETPAT(split.file, split.path);
  TextLine ext;
  S_FDEV(split.base, ext, split.file);
  return split;
}

}  // namespace korva
