#include "check/config_warnings.h"

#include "check/check.h"

namespace korva {

void ConfigWarnings::Slipped(const Slip& slip) {
  if (slip.kind == Slip::Kind::kNotHeader && headers_.size() < kHeadersKept) {
    headers_.push_back(slip);
  }
}

std::vector<std::string> ConfigWarnings::Lines(const TextLine& config_file) const {
  std::vector<std::string> lines;
  for (const Slip& slip : headers_) {
    lines.push_back(config_file + ":" + std::to_string(slip.line_number) + ": " + SlipText(slip));
  }
  return lines;
}

}  // namespace korva
