/*
 * Keeps one slot per depth for each kind and file. Opening a part empties the slots from its depth
 * down, adding fills those still empty, and a lookup takes the earliest added that fits.
 */
#include "check/cause_candidates.h"

#include <algorithm>
#include <utility>

namespace korva {

void CauseCandidates::StartFile(int file) {
  file_ = file;
  // kept_ is left alone, so warnings of files read earlier can still be found.
  starts_ = {};
}

void CauseCandidates::Opened(Depth depth, int line) {
  const auto first = static_cast<std::size_t>(depth);
  std::fill(starts_.begin() + first, starts_.end(), line);
  for (Firsts& firsts : kept_) {
    if (firsts.file != file_) continue;
    for (std::size_t at = first; at < kDepths; ++at) firsts.since_start[at].reset();
  }
}

void CauseCandidates::Add(int kind, int file, int line, std::string text) {
  auto firsts = std::find_if(kept_.begin(), kept_.end(), [&](const Firsts& kept) {
    return kept.kind == kind && kept.file == file;
  });
  if (firsts == kept_.end()) firsts = kept_.insert(kept_.end(), Firsts{kind, file, {}});
  const Candidate candidate{line, std::move(text), added_++};
  for (std::size_t at = 0; at < kDepths; ++at) {
    const int start = file == file_ ? starts_[at] : 0;
    if (!firsts->since_start[at] && line >= start) firsts->since_start[at] = candidate;
  }
}

// The result points into kept_, so use it before the next Add or Opened.
const CauseCandidates::Candidate* CauseCandidates::First(int kind, int file, int from_line) const {
  const Candidate* first = nullptr;
  for (const Firsts& firsts : kept_) {
    if (firsts.kind != kind || firsts.file != file) continue;
    for (const std::optional<Candidate>& candidate : firsts.since_start) {
      if (!candidate || candidate->line < from_line) continue;
      if (!first || candidate->order < first->order) first = &*candidate;
    }
  }
  return first;
}

}  // namespace korva
