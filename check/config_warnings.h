// What a real run tells on standard error of the korva.cfg lines its
// loader judged: the same words as --check's findings, one line each.
#ifndef KORVA_CHECK_CONFIG_WARNINGS_H_
#define KORVA_CHECK_CONFIG_WARNINGS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "config/load_observer.h"
#include "host/catalogue.h"
#include "text/text_line.h"

namespace korva {

class ConfigWarnings final : public LoadObserver {
 public:
  // Lines meant as section headers that are none are all told (the first
  // kHeadersKept of them): a run that drops a section is told why.
  static constexpr std::size_t kHeadersKept = 16;
  // Other lines that change what the run does (a key misspelt, a key
  // stored as text, a line beyond a signature's third) are told up to
  // kSlipsShown, then `see_check` says where to see them all.
  static constexpr std::size_t kSlipsShown = 5;

  void Slipped(const Slip& slip) override;

  // "FILE:LINE: text" for each in the words of `texts`, in the order read,
  // and `see_check` after the others when there is one.
  std::vector<std::string> Lines(const TextLine& config_file, std::string_view see_check,
                                 const Catalogue& texts) const;

 private:
  std::vector<Slip> headers_;
  std::vector<Slip> slips_;
};

}  // namespace korva

#endif  // KORVA_CHECK_CONFIG_WARNINGS_H_
