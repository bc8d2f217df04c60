// The findings of korva98 --check: what they say, where, and how many of
// each severity there are (the driver makes the exit status of them).
#ifndef KORVA_CHECK_FINDINGS_H_
#define KORVA_CHECK_FINDINGS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/catalogue.h"
#include "host/conventions.h"
#include "text/text_line.h"

namespace korva {

enum class Severity { kWarning, kError };

class Findings {
 public:
  static constexpr int kNoFile = -1;  // the run itself, before any file
  static constexpr int kNoLine = 0;
  // The findings kept of each file (and of the run itself). Past them a
  // file's findings are only counted, so that a file with something to
  // tell on every line is checked in the memory of a few lines; the report
  // says how many it leaves out.
  static constexpr int kKeptPerFile = 100;

  Findings();

  // A file findings can be about; returns its number for Add.
  int AddFile(const TextLine& name);
  // A file that is already full keeps an error all the same, in the place
  // of its last warning: the few errors there are say why a run fails.
  void Add(int file, int line, Severity severity, std::string text);
  // The finding at `line` of `file` saying `text` is why the run fails: a
  // real run shows it in its line on standard error, kept in the report
  // or not.
  void MarkCause(int file, int line, std::string text);
  // The finding added last follows from the one at `line` of `file` saying
  // `text`, its cause: the cause takes the higher of the two severities
  // (an error stays an error, and the count of errors stays), the finding
  // added last becomes a warning with `note` after its text, and comes
  // right after its cause when both are of one file. Nothing changes when
  // either is not kept.
  void LeadWith(int file, int line, std::string_view text, std::string_view note,
                const Catalogue& texts);

  // What a failing run tells on standard error: the finding marked as its
  // cause, else its first error; "FILE:LINE: text", or the text alone for
  // the run itself. Empty when there is no error.
  std::string CauseLine() const;

  int errors() const { return errors_; }
  int warnings() const { return warnings_; }

  // One line per finding kept, "FILE:LINE: error: ..." or "FILE:LINE:
  // warning: ..." in the words of `texts`, by file in reading order and by
  // line within a file (a finding that follows from another right after
  // it), a file's findings left out counted in a line after its own, then
  // the summary line of all of them. The run's own findings are the
  // program's: `conventions`' prefix names them. CP932, each line ended by
  // `conventions`' text line end (Host::ShowText).
  std::string Report(const Catalogue& texts, const Conventions& conventions) const;

 private:
  struct Finding {
    int file;
    int line;
    Severity severity;
    std::string text;
    // Where it is sorted: its own line, or its cause's; a follow-on comes
    // after the findings of that line.
    int sort_line = 0;
    bool follows = false;
  };
  // A file's name and how many of its findings are kept and left out.
  struct Tally {
    TextLine name;
    int kept = 0;
    std::int64_t left_out = 0;
  };
  Tally& TallyOf(int file) { return tallies_[static_cast<std::size_t>(file + 1)]; }
  const Tally& TallyOf(int file) const { return tallies_[static_cast<std::size_t>(file + 1)]; }
  // Drops the last warning kept of `file`; false when it has none.
  bool DropLastWarning(int file);
  // "FILE:LINE: " of a finding, "FILE: " without a line; `run` (a prefix
  // ended by ": ", or "") for the run's own.
  std::string Place(int file, int line, std::string_view run) const;
  // The line counting the findings of `file` left out, ended; "" when none
  // is.
  std::string LeftOutLine(int file, const Catalogue& texts, const Conventions& conventions) const;

  std::vector<Tally> tallies_;  // the run's first, then each file's
  std::vector<Finding> findings_;
  std::optional<Finding> cause_;
  bool last_kept_ = false;  // the finding added last is findings_.back()
  int errors_ = 0;
  int warnings_ = 0;
};

}  // namespace korva

#endif  // KORVA_CHECK_FINDINGS_H_
