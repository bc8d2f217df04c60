#include "check/findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/outcome.h"
#include "tests/test_support.h"

namespace korva {
namespace {

using testing::Sjis;

// Lines each ended by LF, as the report's are.
std::string Report(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line + "\n";
  return joined;
}

// "MAIL.TXT:N: warning: wN" for lines first .. last.
std::vector<std::string> Warnings(int first, int last) {
  std::vector<std::string> lines;
  for (int line = first; line <= last; ++line) {
    lines.push_back("MAIL.TXT:" + std::to_string(line) + ": warning: w" + std::to_string(line));
  }
  return lines;
}

std::vector<std::string> Then(std::vector<std::string> lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// A file keeps its first 100 findings and counts the rest in one line
// after its own; another file and the summary are not cut.
TEST(FindingsTest, EachFileKeepsAHundredAndCountsTheRest) {
  struct Case {
    int warnings;
    std::vector<std::string> report;
  };
  const Case cases[] = {
      {100, Then(Warnings(1, 100), {"Errors: 0, warnings: 101."})},
      {101, Then(Warnings(1, 100),
                 {"MAIL.TXT: Findings left out here: 1.", "Errors: 0, warnings: 102."})},
      {250, Then(Warnings(1, 100),
                 {"MAIL.TXT: Findings left out here: 150.", "Errors: 0, warnings: 251."})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warnings);
    Findings findings;
    const int config = findings.AddFile("korva.cfg");
    const int messages = findings.AddFile("MAIL.TXT");
    for (int line = 1; line <= c.warnings; ++line) {
      findings.Add(messages, line, Severity::kWarning, "w" + std::to_string(line));
    }
    // Found after the message file filled up, and still kept.
    findings.Add(config, 7, Severity::kWarning, "c");
    EXPECT_EQ(findings.Report(EnglishTexts(), kConventions), Report(Then({"korva.cfg:7: warning: c"}, c.report)));
    EXPECT_EQ(findings.warnings(), c.warnings + 1);
    EXPECT_EQ(CheckExitStatus(findings), 1);
  }
}

// The run itself keeps a hundred too, counted as the program's.
TEST(FindingsTest, TheRunsOwnFindingsAreCountedAsTheProgramsWhenLeftOut) {
  Findings findings;
  for (int i = 0; i < 101; ++i) findings.Add(Findings::kNoFile, Findings::kNoLine, Severity::kWarning, "r");
  const std::string report = findings.Report(EnglishTexts(), kConventions);
  EXPECT_NE(report.find("r\nkorva98: Findings left out here: 1.\nErrors: 0, warnings: 101."),
            std::string::npos)
      << report;
}

// The error a failure gives comes after the warnings of the lines read
// before it: in a full file it takes the place of the last warning kept,
// and is the cause told when none was marked.
TEST(FindingsTest, AnErrorInAFullFileTakesTheLastWarningsPlace) {
  Findings findings;
  const int messages = findings.AddFile("MAIL.TXT");
  for (int line = 2; line <= 151; ++line) {
    findings.Add(messages, line, Severity::kWarning, "w" + std::to_string(line));
  }
  findings.Add(messages, 1, Severity::kError, "cut off");
  EXPECT_EQ(findings.Report(EnglishTexts(), kConventions),
            Report(Then({"MAIL.TXT:1: error: cut off"},
                        Then(Warnings(2, 100), {"MAIL.TXT: Findings left out here: 51.",
                                                "Errors: 1, warnings: 150."}))));
  EXPECT_EQ(findings.CauseLine(), "MAIL.TXT:1: cut off");
  EXPECT_EQ(CheckExitStatus(findings), 2);
}

// A cause is told whether its finding is kept in the report or not.
TEST(FindingsTest, TheCauseIsToldEvenWhenItsFindingIsLeftOut) {
  Findings findings;
  const int messages = findings.AddFile("MAIL.TXT");
  for (int line = 1; line <= 101; ++line) {
    findings.Add(messages, line, Severity::kWarning, "w" + std::to_string(line));
  }
  findings.Add(messages, 1, Severity::kError, "cut off");
  findings.MarkCause(messages, 101, "w101");
  EXPECT_EQ(findings.CauseLine(), "MAIL.TXT:101: w101");
  EXPECT_EQ(findings.Report(EnglishTexts(), kConventions).find("w101"), std::string::npos);
}

// The report's own words in Japanese: the severities, the line of those
// left out, the summary.
TEST(FindingsTest, TheReportSpeaksTheUsersLanguage) {
  Findings findings;
  const int messages = findings.AddFile("MAIL.TXT");
  for (int line = 1; line <= 101; ++line) {
    findings.Add(messages, line, Severity::kWarning, "w" + std::to_string(line));
  }
  findings.Add(messages, 102, Severity::kError, "e");
  const std::string report = findings.Report(testing::JapaneseTexts(), kConventions);
  EXPECT_NE(report.find(Sjis("MAIL.TXT:99: 警告: w99\nMAIL.TXT:102: エラー: e\n"
                             "MAIL.TXT: ほかに 2 件の指摘は省略しました\nエラー 1 件、警告 101 件\n")),
            std::string::npos)
      << report;
}

// A finding that follows from another comes right after its cause, says
// so, and gives its error to the cause: the counts stay.
TEST(FindingsTest, AFollowOnComesAfterItsCauseAndGivesItItsError) {
  struct Case {
    std::string name;
    Severity symptom;
    std::vector<std::string> report;
  };
  const Case cases[] = {
      {"an error that follows", Severity::kError,
       {"korva.cfg:1: error: LF", "korva.cfg: warning: missing (follows)", "korva.cfg:4: warning: x",
        "Errors: 1, warnings: 2."}},
      {"a warning that follows", Severity::kWarning,
       {"korva.cfg:1: warning: LF", "korva.cfg: warning: missing (follows)",
        "korva.cfg:4: warning: x", "Errors: 0, warnings: 3."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Findings findings;
    const int config = findings.AddFile("korva.cfg");
    findings.Add(config, 1, Severity::kWarning, "LF");
    findings.Add(config, 4, Severity::kWarning, "x");
    findings.Add(config, Findings::kNoLine, c.symptom, "missing");
    findings.LeadWith(config, 1, "LF", "(follows)", EnglishTexts());
    EXPECT_EQ(findings.Report(EnglishTexts(), kConventions), Report(c.report));
    EXPECT_EQ(CheckExitStatus(findings), c.symptom == Severity::kError ? 2 : 1);
  }
}

}  // namespace
}  // namespace korva
