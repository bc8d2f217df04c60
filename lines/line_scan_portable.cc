#include "lines/line_scan.h"

namespace korva {

std::size_t SkipAscii(const char* bytes, std::size_t size) { return SkipAsciiByWords(bytes, size); }

}  // namespace korva
