// The findings of korva98 --check: what they say, where, and the exit
// status they give.
#ifndef KORVA_CHECK_FINDINGS_H_
#define KORVA_CHECK_FINDINGS_H_

#include <string>
#include <string_view>
#include <vector>

#include "text/text_line.h"

namespace korva {

enum class Severity { kWarning, kError };

class Findings {
 public:
  static constexpr int kNoFile = -1;  // the run itself, before any file
  static constexpr int kNoLine = 0;

  // A file findings can be about; returns its number for Add.
  int AddFile(const TextLine& name);
  // Returns the finding's number, for MarkCause.
  std::size_t Add(int file, int line, Severity severity, std::string text);
  // The finding `index` is why the run fails: a real run shows it in its
  // line on standard error.
  void MarkCause(std::size_t index) { cause_ = index; }

  // What a failing run tells on standard error: the finding marked as its
  // cause, else its first error; "FILE:LINE: text", or the text alone for
  // the run itself. Empty when there is no error.
  std::string CauseLine() const;

  int errors() const { return errors_; }
  int warnings() const { return warnings_; }

  // One line per finding, "FILE:LINE: エラー: ..." or "FILE:LINE: 警告: ...",
  // by file in reading order and by line within a file, then the summary
  // line. Shift-JIS, each line ended by LF (Host::ShowText).
  std::string Report() const;

  // 0 when nothing was found, 1 for warnings only, 2 when there is an
  // error (a run would fail).
  int ExitStatus() const;

 private:
  struct Finding {
    int file;
    int line;
    Severity severity;
    std::string text;
  };
  // "FILE:LINE: " of a finding, "FILE: " without a line, "" for the run.
  std::string Place(const Finding& finding, std::string_view program) const;

  std::vector<TextLine> files_;
  std::vector<Finding> findings_;
  std::size_t cause_ = kNoCause;
  static constexpr std::size_t kNoCause = static_cast<std::size_t>(-1);
  int errors_ = 0;
  int warnings_ = 0;
};

}  // namespace korva

#endif  // KORVA_CHECK_FINDINGS_H_
