#include "check/findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace korva {
namespace {

using testing::Sjis;

// Lines each ended by LF, as the report's are, in Shift-JIS.
std::string Report(const std::vector<std::string>& utf8_lines) {
  std::string joined;
  for (const std::string& line : utf8_lines) joined += line + "\n";
  return Sjis(joined);
}

// "MAIL.TXT:N: 警告: wN" for lines first .. last.
std::vector<std::string> Warnings(int first, int last) {
  std::vector<std::string> lines;
  for (int line = first; line <= last; ++line) {
    lines.push_back("MAIL.TXT:" + std::to_string(line) + ": 警告: w" + std::to_string(line));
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
      {100, Then(Warnings(1, 100), {"エラー 0 件、警告 101 件"})},
      {101, Then(Warnings(1, 100),
                 {"MAIL.TXT: ほかに 1 件の指摘は省略しました", "エラー 0 件、警告 102 件"})},
      {250, Then(Warnings(1, 100),
                 {"MAIL.TXT: ほかに 150 件の指摘は省略しました", "エラー 0 件、警告 251 件"})},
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
    EXPECT_EQ(findings.Report(), Report(Then({"korva.cfg:7: 警告: c"}, c.report)));
    EXPECT_EQ(findings.warnings(), c.warnings + 1);
    EXPECT_EQ(findings.ExitStatus(), 1);
  }
}

// The run itself keeps a hundred too, counted as the program's.
TEST(FindingsTest, TheRunsOwnFindingsAreCountedAsTheProgramsWhenLeftOut) {
  Findings findings;
  for (int i = 0; i < 101; ++i) findings.Add(Findings::kNoFile, Findings::kNoLine, Severity::kWarning, "r");
  const std::string report = findings.Report();
  EXPECT_NE(report.find(Sjis("r\nkorva98: ほかに 1 件の指摘は省略しました\nエラー 0 件")),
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
  EXPECT_EQ(findings.Report(),
            Report(Then({"MAIL.TXT:1: エラー: cut off"},
                        Then(Warnings(2, 100), {"MAIL.TXT: ほかに 51 件の指摘は省略しました",
                                                "エラー 1 件、警告 150 件"}))));
  EXPECT_EQ(findings.CauseLine(), "MAIL.TXT:1: cut off");
  EXPECT_EQ(findings.ExitStatus(), 2);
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
  EXPECT_EQ(findings.Report().find("w101"), std::string::npos);
}

}  // namespace
}  // namespace korva
