// Lines written often and kept for it, such as a signature written in
// place of each placeholder: held with zeros after them up to a whole
// number of 32-byte steps, so that a writer with the room copies them a
// step at a time, in a few moves and without a call.
#ifndef KORVA_LINES_PADDED_LINES_H_
#define KORVA_LINES_PADDED_LINES_H_

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace korva {

class PaddedLines {
 public:
  static constexpr std::size_t kStep = 32;

  PaddedLines() = default;
  // `lines` each end in CR LF already.
  explicit PaddedLines(std::string lines) : bytes_(std::move(lines)), size_(bytes_.size()) {
    bytes_.resize((size_ + kStep - 1) / kStep * kStep, '\0');
  }

  std::string_view view() const { return std::string_view(bytes_.data(), size_); }
  const char* data() const { return bytes_.data(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // What a copy by steps covers: size() up to a whole number of steps.
  std::size_t padded_size() const { return bytes_.size(); }

  // Copies padded_size() bytes to `to`: the lines, then the zeros after
  // them.
  void CopyTo(char* to) const {
    const char* from = bytes_.data();
    const char* const end = from + bytes_.size();
    for (; from != end; from += kStep, to += kStep) std::memcpy(to, from, kStep);
  }

 private:
  std::string bytes_;     // the lines and the zeros after them
  std::size_t size_ = 0;  // of the lines
};

}  // namespace korva

#endif  // KORVA_LINES_PADDED_LINES_H_
