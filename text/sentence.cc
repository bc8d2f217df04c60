/*
 * Fills a pattern in one pass from left to right; values go straight to the output, so a "%"
 * inside one is never read as a hole.
 */
#include "text/sentence.h"

#include <cstddef>

namespace korva {

std::string Sentence(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string text;
  text.reserve(pattern.size() + 64);
  std::size_t at = 0;
  while (at < pattern.size()) {
    const std::size_t percent = pattern.find('%', at);
    // With no further "%", npos - at still covers the whole tail.
    text.append(pattern.substr(at, percent - at));
    if (percent == std::string_view::npos) break;
    at = percent + 1;
    if (at < pattern.size() && pattern[at] == '%') {
      text.push_back('%');
      ++at;
      continue;
    }
    // "%N$s" with N from 1 to 9: the texts hold few holes.
    const bool hole = at + 2 < pattern.size() && pattern[at] >= '1' && pattern[at] <= '9' &&
                      pattern[at + 1] == '$' && pattern[at + 2] == 's';
    // values.size() also means "no hole": with three values "%4$s" gives index 3, so the "%" is
    // written and "4$s" follows as plain text.
    const std::size_t index = hole ? static_cast<std::size_t>(pattern[at] - '1') : values.size();
    if (index >= values.size()) {
      text.push_back('%');
      continue;
    }
    text.append(values.begin()[index]);
    at += 3;
  }
  return text;
}

std::string TwoSentences(const Catalogue& texts, std::string_view first, std::string_view second) {
  // TRANSLATORS: how one sentence follows another.
  return Sentence(texts.Translate("%1$s %2$s"), {first, second});
}

}  // namespace korva
