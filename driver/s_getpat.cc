#include "driver/s_getpat.h"

namespace korva {

void S_GETPAT(TextLine& file, TextLine& path) {
  // Walk by characters so that a second byte 0x5C is never taken for "\".
  // "/" separates directories on this host as well.
  std::size_t split = 0;
  for (std::size_t pos = 0; pos < file.size();) {
    std::size_t width = CharWidthAt(file, pos);
    char c = file[pos];
    pos += width;
    if (width == 1 && (c == ':' || c == '\\' || c == '/')) split = pos;
  }
  path = file.substr(0, split);
  file.erase(0, split);
}

}  // namespace korva
