/*
 * Collects findings under a cap per file and words them as a report sorted by file and line, or as
 * a single cause line. Add() counts each finding, kept or not, so the totals hold where the cap
 * leaves some out. LeadWith() works on the last finding added, so it has to come right after the
 * Add() of the symptom it ties to a cause.
 */
#include "check/findings.h"

#include <algorithm>
#include <iterator>

#include "text/sentence.h"

namespace korva {

Findings::Findings() : tallies_(1) {}

int Findings::AddFile(const TextLine& name) {
  tallies_.push_back({name});
  // The constructor's tally comes first, so the first file added makes the size 2 and gets number
  // 0.
  return static_cast<int>(tallies_.size()) - 2;
}

void Findings::Add(int file, int line, Severity severity, std::string text) {
  ++(severity == Severity::kError ? errors_ : warnings_);
  Tally& tally = TallyOf(file);
  last_kept_ = false;
  // At the cap a warning is left out, while an error takes the place of the file's latest warning;
  // where errors fill the cap, it is left out too.
  if (tally.kept == kKeptPerFile && (severity == Severity::kWarning || !DropLastWarning(file))) {
    ++tally.left_out;
    return;
  }
  findings_.push_back({file, line, severity, std::move(text), line});
  ++tally.kept;
  last_kept_ = true;
}

bool Findings::DropLastWarning(int file) {
  auto last = std::find_if(findings_.rbegin(), findings_.rend(), [file](const Finding& finding) {
    return finding.file == file && finding.severity == Severity::kWarning;
  });
  if (last == findings_.rend()) return false;
  // base() points one past a reverse iterator's element, so stepping on first makes it the warning
  // itself.
  findings_.erase(std::next(last).base());
  --TallyOf(file).kept;
  ++TallyOf(file).left_out;
  return true;
}

void Findings::MarkCause(int file, int line, std::string text) {
  cause_ = Finding{file, line, Severity::kWarning, std::move(text), line};
}

void Findings::LeadWith(int file, int line, std::string_view text, std::string_view note,
                        const Catalogue& texts) {
  if (!last_kept_ || findings_.empty()) return;
  // Starts before the last finding, so that the symptom is not taken for its own cause.
  auto cause = std::find_if(findings_.rbegin() + 1, findings_.rend(), [&](const Finding& finding) {
    return finding.file == file && finding.line == line && finding.text == text;
  });
  if (cause == findings_.rend()) return;
  Finding& symptom = findings_.back();
  if (symptom.severity == Severity::kError) {
    // If the cause was a warning, the two swap and the totals stand; if it was an error, 2 errors
    // and 0 warnings become 1 and 1.
    if (cause->severity == Severity::kError) {
      --errors_;
      ++warnings_;
    }
    cause->severity = Severity::kError;
    symptom.severity = Severity::kWarning;
  }
  symptom.text = TwoSentences(texts, symptom.text, note);
  if (symptom.file == cause->file) {
    symptom.sort_line = cause->line;
    symptom.follows = true;
  }
  last_kept_ = false;
}

std::string Findings::Place(int file, int line, std::string_view run) const {
  if (file == kNoFile && line == kNoLine) return std::string(run);
  // The run's name is its prefix without the ": " that ends it.
  std::string place =
      file == kNoFile ? std::string(run.substr(0, run.rfind(": "))) : TallyOf(file).name;
  if (line != kNoLine) place += ":" + std::to_string(line);
  if (!place.empty()) place += ": ";
  return place;
}

std::string Findings::CauseLine() const {
  // A marked cause wins; failing that, the first error in the order added, not in report order.
  const Finding* chosen = cause_ ? &*cause_ : nullptr;
  for (const Finding& finding : findings_) {
    if (chosen) break;
    if (finding.severity == Severity::kError) chosen = &finding;
  }
  return chosen ? Place(chosen->file, chosen->line, "") + chosen->text : std::string();
}

std::string Findings::LeftOutLine(int file, const Catalogue& texts,
                                  const Conventions& conventions) const {
  const std::int64_t left_out = TallyOf(file).left_out;
  if (left_out == 0) return {};
  return Place(file, kNoLine, conventions.program_prefix) +
         Sentence(texts.Translate("Findings left out here: %1$s."), {std::to_string(left_out)}) +
         std::string(conventions.text_line_end);
}

std::string Findings::Report(const Catalogue& texts, const Conventions& conventions) const {
  std::vector<const Finding*> sorted;
  for (const Finding& finding : findings_) sorted.push_back(&finding);
  // Stable, so findings with equal keys stay in the order added.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Finding* a, const Finding* b) {
    if (a->file != b->file) return a->file < b->file;
    if (a->sort_line != b->sort_line) return a->sort_line < b->sort_line;
    return a->follows < b->follows;
  });
  std::string report;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const Finding& finding = *sorted[i];
    report += Place(finding.file, finding.line, conventions.program_prefix);
    report += Sentence(finding.severity == Severity::kError ? texts.Translate("error: %1$s")
                                                            : texts.Translate("warning: %1$s"),
                       {finding.text});
    report += conventions.text_line_end;
    if (i + 1 == sorted.size() || sorted[i + 1]->file != finding.file) {
      report += LeftOutLine(finding.file, texts, conventions);
    }
  }
  report += Sentence(texts.Translate("Errors: %1$s, warnings: %2$s."),
                     {std::to_string(errors_), std::to_string(warnings_)});
  report += conventions.text_line_end;
  return report;
}

}  // namespace korva
