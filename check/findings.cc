/*
 * Collects findings in the order they are added, then renders them as a sorted report, a single
 * cause line or an exit status. A finding holds its file as an index into the added names, so
 * AddFile has to come before Place looks that file up.
 */
#include "check/findings.h"

#include <algorithm>

#include "text/messages.h"

namespace korva {
namespace msg = messages::findings;
namespace {

constexpr std::string_view kProgram = "korva98";

}  // namespace

int Findings::AddFile(const TextLine& name) {
  files_.push_back(name);
  return static_cast<int>(files_.size()) - 1;
}

std::size_t Findings::Add(int file, int line, Severity severity, std::string text) {
  findings_.push_back({file, line, severity, std::move(text)});
  ++(severity == Severity::kError ? errors_ : warnings_);
  return findings_.size() - 1;
}

// A finding on the run itself starts with "korva98: " in the report but with nothing in CauseLine,
// which passes "".
std::string Findings::Place(const Finding& finding, std::string_view program) const {
  std::string place = finding.file == kNoFile ? std::string(program) : files_[finding.file];
  if (finding.line != kNoLine) place += ":" + std::to_string(finding.line);
  if (!place.empty()) place += ": ";
  return place;
}

std::string Findings::CauseLine() const {
  // An unset cause_ is the largest size_t and fails this test, so the loop takes the first error
  // added.
  const Finding* chosen = cause_ < findings_.size() ? &findings_[cause_] : nullptr;
  for (const Finding& finding : findings_) {
    if (chosen) break;
    if (finding.severity == Severity::kError) chosen = &finding;
  }
  return chosen ? Place(*chosen, "") + chosen->text : std::string();
}

std::string Findings::Report() const {
  // Sorting a copy keeps cause_ and the numbers Add returned valid.
  std::vector<Finding> sorted = findings_;
  // Stable, so findings on the same line stay in the order added; kNoFile (-1) sorts before file
  // 0.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Finding& a, const Finding& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
  std::string report;
  for (const Finding& finding : sorted) {
    report += Place(finding, kProgram);
    report += finding.severity == Severity::kError ? msg::kError.sjis : msg::kWarning.sjis;
    report += ": ";
    report += finding.text;
    report += "\n";
  }
  report += msg::kSummaryStart.sjis;
  report += std::to_string(errors_);
  report += msg::kSummaryMiddle.sjis;
  report += std::to_string(warnings_);
  report += msg::kSummaryEnd.sjis;
  report += "\n";
  return report;
}

int Findings::ExitStatus() const {
  if (errors_ > 0) return 2;
  return warnings_ > 0 ? 1 : 0;
}

}  // namespace korva
