/*
 * Runs a table of parameter strings through ReadOptions and compares action, option and rest, with
 * near misses such as "-hx" that must stay a command tail.
 */
#include "driver/options.h"

#include <gtest/gtest.h>

#include <string>

namespace korva {
namespace {

TEST(OptionsTest, OnlyAFirstWordThatIsAnOptionIsOne) {
  struct Case {
    std::string parameters;
    Action action;
    std::string option;
    // For "--help 20 MAIL.TXT" the word ends at offset 6, so the rest starts at 7; for a run it is
    // the input itself, leading blanks included.
    std::string rest;
  } cases[] = {
      {"--help", Action::kHelp, "--help", ""},
      {"-h", Action::kHelp, "-h", ""},
      {"/?", Action::kHelp, "/?", ""},
      {"--version", Action::kVersion, "--version", ""},
      {"  --version", Action::kVersion, "--version", ""},
      {"--help 20 MAIL.TXT", Action::kHelp, "--help", "20 MAIL.TXT"},
      {"--x", Action::kUnknownOption, "--x", ""},
      {"--", Action::kUnknownOption, "--", ""},
      {"--HELP", Action::kUnknownOption, "--HELP", ""},  // options are exact case
      {"--helpx 20", Action::kUnknownOption, "--helpx", "20"},
      // Everything else is a command tail, kept whole.
      {"", Action::kRun, "", ""},
      {"   ", Action::kRun, "", "   "},
      {"20 MAIL.TXT", Action::kRun, "", "20 MAIL.TXT"},
      {"20 --help", Action::kRun, "", "20 --help"},
      {"-H", Action::kRun, "", "-H"},
      {"-1 MAIL.TXT", Action::kRun, "", "-1 MAIL.TXT"},
      {"-hx", Action::kRun, "", "-hx"},
      {"/?x", Action::kRun, "", "/?x"},
      {"-", Action::kRun, "", "-"},
  };
  for (const Case& c : cases) {
    // The returned views point into c.parameters, which outlives the checks; a temporary string
    // here would leave them dangling.
    Options options = ReadOptions(c.parameters);
    EXPECT_EQ(options.action, c.action) << c.parameters;
    EXPECT_EQ(options.option, c.option) << c.parameters;
    EXPECT_EQ(options.rest, c.rest) << c.parameters;
  }
}

}  // namespace
}  // namespace korva
