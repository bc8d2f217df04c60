// A fresh directory under the system's temporary directory for a test,
// removed with everything in it when the test ends.
//
// Names are given as the test writes them: bytes on POSIX, which the
// tests write in UTF-8 where they are not ASCII, and UTF-8 on Windows,
// converted to the wide API there. Each host implements this in its own
// tests/<host>_scratch_dir.cc.
#ifndef KORVA_TESTS_SCRATCH_DIR_H_
#define KORVA_TESTS_SCRATCH_DIR_H_

#include <string>
#include <string_view>
#include <vector>

namespace korva {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view relative) const {
    return path_ + "/" + std::string(relative);
  }

  // Creates (or empties) `relative` with `bytes` and the given POSIX mode;
  // on Windows a mode without the owner's write bit sets the read-only
  // attribute.
  void Put(std::string_view relative, std::string_view bytes, unsigned mode = 0644) const;
  void MakeDir(std::string_view relative) const;
  // Whether `relative` names something, found the way the host finds
  // names (ignoring case on Windows).
  bool Has(std::string_view relative) const;
  // The bytes of `relative`; "<missing>" when it cannot be read.
  std::string Bytes(std::string_view relative) const;
  // The permission bits (on Windows 0444 or 0666 from the read-only
  // attribute); 0 when missing.
  unsigned Mode(std::string_view relative) const;
  // The names in the directory `relative` ("" for this one) spelt as on
  // disk, sorted: what a run left behind, whatever the host's case rule.
  std::vector<std::string> Names(std::string_view relative = "") const;

 private:
  std::string path_;
};

}  // namespace korva

#endif  // KORVA_TESTS_SCRATCH_DIR_H_
