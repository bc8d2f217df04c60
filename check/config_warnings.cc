/*
 * Keeps the loader's slips in two capped lists as they are reported, then words what was kept,
 * headers before the rest.
 */
#include "check/config_warnings.h"

#include "check/check.h"

namespace korva {

void ConfigWarnings::Slipped(const Slip& slip) {
  switch (slip.kind) {
    case Slip::Kind::kNotHeader:
      // The first ones win: a header slip past the cap is dropped uncounted.
      if (headers_.size() < kHeadersKept) headers_.push_back(slip);
      return;
    case Slip::Kind::kNotBlockName:  // only where no block loads: the run fails
      return;
    case Slip::Kind::kNotKey:
    case Slip::Kind::kKeyAsText:
    case Slip::Kind::kEndAfterThreeLines:
    case Slip::Kind::kEndAsEntryHeader:
    case Slip::Kind::kFourthSignLine:
      if (slips_.size() < kSlipsShown) slips_.push_back(slip);
      return;
  }
}

std::vector<std::string> ConfigWarnings::Lines(const TextLine& config_file,
                                               std::string_view see_check,
                                               const Catalogue& texts) const {
  std::vector<std::string> lines;
  for (const std::vector<Slip>* kept : {&headers_, &slips_}) {
    for (const Slip& slip : *kept) {
      lines.push_back(config_file + ":" + std::to_string(slip.line_number) + ": " + SlipText(slip, texts));
    }
  }
  // Added as soon as one slip other than a header was kept, not just when the cap cut some off.
  if (!slips_.empty()) lines.emplace_back(see_check);
  return lines;
}

}  // namespace korva
