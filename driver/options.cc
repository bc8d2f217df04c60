/*
 * Cuts the first word off the parameters, looks it up in a table and returns its action with the
 * remaining text, or the whole text untouched when the word is no option. The results are views,
 * so the caller's characters must outlive them.
 */
#include "driver/options.h"

namespace korva {
namespace {

struct Spelling {
  std::string_view word;
  Action action;
};

constexpr Spelling kSpellings[] = {
    {"--help", Action::kHelp},
    {"-h", Action::kHelp},
    {"/?", Action::kHelp},
    {"--version", Action::kVersion},
    {"--check", Action::kCheck},
    {"--dry-run", Action::kDryRun},
};

Action ActionOf(std::string_view word) {
  for (const Spelling& spelling : kSpellings) {
    if (word == spelling.word) return spelling.action;
  }
  return word.starts_with("--") ? Action::kUnknownOption : Action::kRun;
}

}  // namespace

Options ReadOptions(std::string_view parameters) {
  Options options;
  options.rest = parameters;
  std::size_t start = parameters.find_first_not_of(' ');
  if (start == std::string_view::npos) return options;
  std::size_t end = parameters.find(' ', start);
  // Without a later blank, end is npos and substr clamps the huge count.
  std::string_view word = parameters.substr(start, end - start);
  Action action = ActionOf(word);
  if (action == Action::kRun) return options;
  options.action = action;
  options.option = word;
  // Just one blank is cut: "--check  20 A" leaves " 20 A".
  options.rest = end == std::string_view::npos ? std::string_view() : parameters.substr(end + 1);
  return options;
}

}  // namespace korva
