// The warnings --check keeps for a failure to name as its cause.
//
// A failure names the first warning of a kind at or after the start of a
// part of the file it was reading that is still open: the file itself, a
// block of korva.cfg or a body of the message file, a section, an entry.
// So of each kind only the first warning after each open part's start is
// kept, and a part that opens lets go of those of the part it ends: a
// file with such a warning on every line keeps a few of them at a time.
#ifndef KORVA_CHECK_CAUSE_CANDIDATES_H_
#define KORVA_CHECK_CAUSE_CANDIDATES_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korva {

class CauseCandidates {
 public:
  // How deep a part lies in the file being read.
  enum class Depth { kFile, kPart, kSection, kEntry };  // kPart: a block, a body

  struct Candidate {
    int line = 0;
    std::string text;
    std::uint64_t order = 0;  // of adding, over all kinds and files
  };

  // The file numbered `file` is read from now on, from its first line.
  void StartFile(int file);
  // A part at `depth` starts at `line` of the file being read, ending the
  // parts at its depth and below.
  void Opened(Depth depth, int line);
  // A warning of `kind` at `line` of `file`.
  void Add(int kind, int file, int line, std::string text);
  // The first warning of `kind` in `file`, in the order added, whose line
  // is `from_line` or later; nullptr when there is none. Exact when
  // `from_line` is 0 or the start of a part of the file being read that
  // is open.
  const Candidate* First(int kind, int file, int from_line) const;

 private:
  static constexpr std::size_t kDepths = 4;
  // The warnings of one kind in one file: for each depth, the first added
  // since the open part at that depth started.
  struct Firsts {
    int kind;
    int file;
    std::array<std::optional<Candidate>, kDepths> since_start;
  };

  std::vector<Firsts> kept_;
  int file_ = -1;
  std::array<int, kDepths> starts_{};  // of the file being read, by depth
  std::uint64_t added_ = 0;
};

}  // namespace korva

#endif  // KORVA_CHECK_CAUSE_CANDIDATES_H_
