#include "driver/s_fdev.h"

namespace korva {

void S_FDEV(TextLine& base, TextLine& ext, TextLine& file) {
  // Character by character: full-width blanks (0x81 0x40) stay, and a lead
  // byte left alone at the end is not a character and goes.
  TextLine squeezed;
  squeezed.reserve(file.size());
  for (std::size_t pos = 0; pos < file.size();) {
    std::size_t width = CharWidthAt(file, pos);
    bool lone_lead = width == 1 && IsLeadByte(static_cast<unsigned char>(file[pos]));
    if (!lone_lead && !(width == 1 && file[pos] == ' ')) squeezed.append(file, pos, width);
    pos += width;
  }
  file = std::move(squeezed);
  int dot = FindByte(file, ".");
  base = file;
  ext.clear();
  if (dot != 0) {
    base = file.substr(0, static_cast<std::size_t>(dot - 1));
    ext = file.substr(static_cast<std::size_t>(dot));
  }
}

}  // namespace korva
