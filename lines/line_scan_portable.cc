/*
 * Serves each call with the word-at-a-time versions, so the list of versions holds just that one.
 */
#include "lines/line_scan.h"

namespace korva {

void MaskLineBytes(const char* bytes, std::size_t size, std::uint64_t* masks) {
  MaskLineBytesByWords(bytes, size, masks);
}

std::vector<MaskLineBytesVersion> MaskLineBytesVersions() { return {MaskLineBytesByWords}; }

std::size_t SkipAscii(const char* bytes, std::size_t size) { return SkipAsciiByWords(bytes, size); }

}  // namespace korva
