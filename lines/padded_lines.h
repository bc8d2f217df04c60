// Lines written often and kept for it, such as a signature written in
// place of each placeholder: held with zeros after them up to a whole
// number of 64-byte steps, at least one, so that a writer with the room
// copies them a step at a time, in a few moves and without a call.
#ifndef KORVA_LINES_PADDED_LINES_H_
#define KORVA_LINES_PADDED_LINES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace korva {

class PaddedLines {
 public:
  static constexpr std::size_t kStep = 64;

  // `lines` each end in CR LF already. No lines take no memory of their
  // own: they share one step of zeros.
  explicit PaddedLines(std::string_view lines = {})
      : bytes_(lines.empty() ? kNoLines : NewBytes(lines)),
        size_(static_cast<std::uint32_t>(lines.size())),
        padded_size_(static_cast<std::uint32_t>(PaddedSize(lines.size()))) {}

  std::string_view view() const { return std::string_view(bytes_.get(), size_); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // What a copy by steps covers: size() up to a whole number of steps,
  // at least one.
  std::size_t padded_size() const { return padded_size_; }

  // Copies padded_size() bytes to `to`: the lines, then the zeros after
  // them.
  void CopyTo(char* to) const {
    const char* from = bytes_.get();
    const char* const end = from + padded_size_;
    do {
      std::memcpy(to, from, kStep);
      from += kStep;
      to += kStep;
    } while (from != end);
  }

 private:
  static constexpr char kNoLines[kStep] = {};
  // Frees the bytes of lines, not the step the empty ones share.
  struct FreeOwnBytes {
    void operator()(const char* bytes) const {
      if (bytes != kNoLines) delete[] bytes;
    }
  };

  static std::size_t PaddedSize(std::size_t size) {
    return size == 0 ? kStep : (size + kStep - 1) / kStep * kStep;
  }
  static const char* NewBytes(std::string_view lines) {
    char* bytes = new char[PaddedSize(lines.size())]();  // zeroed
    std::memcpy(bytes, lines.data(), lines.size());
    return bytes;
  }

  // Kept small, as a signature is looked up in a table of them at each
  // placeholder.
  std::unique_ptr<const char[], FreeOwnBytes> bytes_;  // the lines, then zeros
  std::uint32_t size_ = 0;                              // of the lines
  std::uint32_t padded_size_ = 0;
};

}  // namespace korva

#endif  // KORVA_LINES_PADDED_LINES_H_
