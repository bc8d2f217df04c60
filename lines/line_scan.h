// Finding the bytes a line reader has to look at. Every other byte is
// copied or passed on as it is, so the reader skips over them in bulk: the
// buffer just read is turned into a mask of the bytes that may be line
// bytes, 64 bytes to a word, with SSE2, AVX2 or AVX-512 on x86-64 (lines/line_scan_sse2.cc)
// or a machine word at a time elsewhere (lines/line_scan_portable.cc); the
// build picks one. The mask flags every byte up to 0x1A, all line bytes
// among them: one comparison instead of four, and the few others (TAB,
// say) are told apart where they are met.
#ifndef KORVA_LINES_LINE_SCAN_H_
#define KORVA_LINES_LINE_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korva {

// True for CR, LF, NUL and 0x1A (Ctrl-Z): the bytes that end a line, may
// end one, are dropped, or end the file.
constexpr bool IsLineByte(unsigned char c) {
  return c == '\r' || c == '\n' || c == '\0' || c == 0x1A;
}

inline constexpr std::size_t kScanBlock = 64;

constexpr std::size_t ScanBlocks(std::size_t size) { return (size + kScanBlock - 1) / kScanBlock; }

inline constexpr unsigned char kHighestLineByte = 0x1A;

// Sets bit i of masks[b] when bytes[b * 64 + i] is at most 0x1A, for the
// ScanBlocks(size) blocks of bytes[0, size); the bits past `size` are 0.
void MaskLineBytes(const char* bytes, std::size_t size, std::uint64_t* masks);

// Every version of MaskLineBytes this processor can run, from the one
// with only what the build may count on (SSE2 on x86-64) to the one
// MaskLineBytes picks, so that each is tested on its own.
using MaskLineBytesVersion = void (*)(const char* bytes, std::size_t size, std::uint64_t* masks);
std::vector<MaskLineBytesVersion> MaskLineBytesVersions();

// The same, a machine word at a time: what MaskLineBytes is where the
// build has no vector version, and the reference the vector version is
// tested against.
void MaskLineBytesByWords(const char* bytes, std::size_t size, std::uint64_t* masks);

// The offset of the first byte above 0x7F in bytes[0, size), or `size`:
// how far the encoding scan (lines/encoding.h) can skip ASCII text. The
// vector version takes 16 bytes a step; SkipAsciiByWords, the reference
// and the version elsewhere, eight.
std::size_t SkipAscii(const char* bytes, std::size_t size);
std::size_t SkipAsciiByWords(const char* bytes, std::size_t size);

}  // namespace korva

#endif  // KORVA_LINES_LINE_SCAN_H_
