#include "lines/line_scan.h"

namespace korva {

void MaskLineBytes(const char* bytes, std::size_t size, std::uint64_t* masks) {
  MaskLineBytesByWords(bytes, size, masks);
}

void MaskLineBytesBaseline(const char* bytes, std::size_t size, std::uint64_t* masks) {
  MaskLineBytesByWords(bytes, size, masks);
}

std::size_t SkipAscii(const char* bytes, std::size_t size) { return SkipAsciiByWords(bytes, size); }

}  // namespace korva
