// A file descriptor owned by one object, closed on every path out.
#ifndef KORVA_PLATFORM_POSIX_DESCRIPTOR_H_
#define KORVA_PLATFORM_POSIX_DESCRIPTOR_H_

#include <unistd.h>

#include <utility>

namespace korva {

// A negative number means nothing is owned and nothing is closed. Moves go through Release(), so
// the source no longer closes what it gave away.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    // Without this test, moving an object onto itself would close the descriptor and keep its dead
    // number.
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.Release();
    }
    return *this;
  }

  int get() const { return fd_; }
  // The caller takes over closing the descriptor.
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

}  // namespace korva

#endif  // KORVA_PLATFORM_POSIX_DESCRIPTOR_H_
