#include "driver/outcome.h"

#include <gtest/gtest.h>

#include <string>

namespace korva {
namespace {

// --check's exit status follows the severities as the findings count
// them: a follow-on that hands its error to its cause still fails.
TEST(OutcomeTest, TheCheckExitStatusIsTheWorstSeverityFound) {
  struct Case {
    const char* name;
    int warnings;
    int errors;
    bool error_follows_a_warning;
    int status;
  };
  const Case cases[] = {
      {"nothing", 0, 0, false, kExitDone},
      {"one warning", 1, 0, false, kExitWarnings},
      {"many warnings", 150, 0, false, kExitWarnings},
      {"one error", 0, 1, false, kExitFatal},
      {"warnings and an error", 3, 1, false, kExitFatal},
      {"an error that follows a warning", 1, 1, true, kExitFatal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Findings findings;
    const int file = findings.AddFile("MAIL.TXT");
    for (int i = 1; i <= c.warnings; ++i) findings.Add(file, i, Severity::kWarning, "w");
    for (int i = 0; i < c.errors; ++i) findings.Add(file, Findings::kNoLine, Severity::kError, "e");
    if (c.error_follows_a_warning) findings.LeadWith(file, 1, "w", "(follows)", EnglishTexts());
    EXPECT_EQ(CheckExitStatus(findings), c.status);
  }
  // A run fails with the status of a check that finds an error.
  EXPECT_EQ(kExitFatal, 2);
  EXPECT_EQ(kExitWarnings, 1);
  EXPECT_EQ(kExitDone, 0);
}

TEST(OutcomeTest, ProgramLinesNameTheProgramAndTheirSubject) {
  EXPECT_EQ(ProgramLine("MAIL.TXT", "text"), "korva98: MAIL.TXT: text");
  EXPECT_EQ(ProgramLine("", "text"), "korva98: text");
  EXPECT_EQ(kProgramName, "korva98");
}

}  // namespace
}  // namespace korva
