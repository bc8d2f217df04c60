/*
 * Answers both mask entry points with the word-at-a-time scan, so the two give identical masks.
 */
#include "text/line_scan.h"

namespace korva {

void MaskLineBytes(const char* bytes, std::size_t size, std::uint64_t* masks) {
  MaskLineBytesByWords(bytes, size, masks);
}

void MaskLineBytesBaseline(const char* bytes, std::size_t size, std::uint64_t* masks) {
  MaskLineBytesByWords(bytes, size, masks);
}

}  // namespace korva
