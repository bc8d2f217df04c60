// Lines written often and kept for it, such as a signature written in
// place of each placeholder: held with zeros after them up to a whole
// number of 32-byte steps, so that a writer with the room copies them a
// step at a time, in a few moves and without a call.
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
  static constexpr std::size_t kStep = 32;

  PaddedLines() = default;
  // `lines` each end in CR LF already.
  explicit PaddedLines(std::string_view lines)
      : size_(static_cast<std::uint32_t>(lines.size())),
        padded_size_(static_cast<std::uint32_t>((lines.size() + kStep - 1) / kStep * kStep)) {
    if (padded_size_ == 0) return;
    bytes_ = std::make_unique<char[]>(padded_size_);  // zeroed
    std::memcpy(bytes_.get(), lines.data(), size_);
  }

  std::string_view view() const { return std::string_view(bytes_.get(), size_); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // What a copy by steps covers: size() up to a whole number of steps.
  std::size_t padded_size() const { return padded_size_; }

  // Copies padded_size() bytes to `to`: the lines, then the zeros after
  // them.
  void CopyTo(char* to) const {
    const char* from = bytes_.get();
    const char* const end = from + padded_size_;
    for (; from != end; from += kStep, to += kStep) std::memcpy(to, from, kStep);
  }

 private:
  // Kept small, as a table of signatures is looked up by index at each
  // placeholder.
  std::unique_ptr<char[]> bytes_;  // the lines and the zeros after them
  std::uint32_t size_ = 0;         // of the lines
  std::uint32_t padded_size_ = 0;
};

}  // namespace korva

#endif  // KORVA_LINES_PADDED_LINES_H_
