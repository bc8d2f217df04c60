// The large buffer a line reader or writer holds.
#ifndef KORVA_LINES_BYTE_BUFFER_H_
#define KORVA_LINES_BYTE_BUFFER_H_

#include <cstddef>
#include <memory>
#include <new>

namespace korva {

// A buffer whose bytes are not set beforehand: the pages of a large
// buffer a small file never reaches are then never touched, and so take
// no memory. It starts on a page, so that whole pages of it are whole
// pages for the system to copy.
class ByteBuffer {
 public:
  static constexpr std::size_t kPageSize = 4096;

  void resize(std::size_t size) {
    bytes_.reset(static_cast<char*>(::operator new[](size, kPageAlignment)));
    size_ = size;
  }
  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  char& operator[](std::size_t at) { return bytes_[at]; }
  char operator[](std::size_t at) const { return bytes_[at]; }

 private:
  static constexpr std::align_val_t kPageAlignment{kPageSize};
  struct Release {
    void operator()(char* bytes) const { ::operator delete[](bytes, kPageAlignment); }
  };
  std::unique_ptr<char[], Release> bytes_;
  std::size_t size_ = 0;
};

}  // namespace korva

#endif  // KORVA_LINES_BYTE_BUFFER_H_
