// The findings of korva98 --check: what they say, where, and the exit
// status they give.
#ifndef KORVA_DRIVER_FINDINGS_H_
#define KORVA_DRIVER_FINDINGS_H_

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
  void Add(int file, int line, Severity severity, std::string text);

  int errors() const { return errors_; }
  int warnings() const { return warnings_; }

  // One line per finding, "FILE:LINE: エラー: ..." or "FILE:LINE: 警告: ...",
  // by file in reading order and by line within a file, then the summary
  // line. Shift-JIS, each line ended by CR LF.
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

  std::vector<TextLine> files_;
  std::vector<Finding> findings_;
  int errors_ = 0;
  int warnings_ = 0;
};

}  // namespace korva

#endif  // KORVA_DRIVER_FINDINGS_H_
