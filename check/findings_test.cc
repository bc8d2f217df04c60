#include "check/findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/outcome.h"
#include "tests/test_support.h"
#include "text/sentence.h"

namespace korva {
namespace {

using testing::Sjis;

// The report in English, as korva98 --check writes it.
std::string EnglishReport(const Findings& findings) {
  return findings.Report(EnglishTexts(), kConventions);
}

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
    EXPECT_EQ(EnglishReport(findings), Report(Then({"korva.cfg:7: warning: c"}, c.report)));
    EXPECT_EQ(findings.warnings(), c.warnings + 1);
    EXPECT_EQ(findings.errors(), 0);
  }
}

// The run itself keeps a hundred too, counted as the program's.
TEST(FindingsTest, TheRunsOwnFindingsAreCountedAsTheProgramsWhenLeftOut) {
  Findings findings;
  for (int i = 0; i < 101; ++i) {
    findings.Add(Findings::kNoFile, Findings::kNoLine, Severity::kWarning, "r");
  }
  const std::string report = EnglishReport(findings);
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
  EXPECT_EQ(EnglishReport(findings),
            Report(Then({"MAIL.TXT:1: error: cut off"},
                        Then(Warnings(2, 100), {"MAIL.TXT: Findings left out here: 51.",
                                                "Errors: 1, warnings: 150."}))));
  EXPECT_EQ(findings.CauseLine(), "MAIL.TXT:1: cut off");
  EXPECT_EQ(findings.errors(), 1);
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
  EXPECT_EQ(EnglishReport(findings).find("w101"), std::string::npos);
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
    EXPECT_EQ(EnglishReport(findings), Report(c.report));
    EXPECT_EQ(findings.errors(), c.symptom == Severity::kError ? 1 : 0);
  }
}

// Files in the order they were added (the run's own first), lines in
// order within a file, findings of one line in the order found; a line's
// findings before a later line's even when found after them.
TEST(FindingsTest, TheReportIsInReadingOrderWhateverTheOrderFound) {
  Findings findings;
  const int config = findings.AddFile("korva.cfg");
  const int messages = findings.AddFile("MAIL.TXT");
  findings.Add(messages, 9, Severity::kError, "m9");
  findings.Add(config, 5, Severity::kWarning, "c5");
  findings.Add(config, 2, Severity::kError, "c2");
  findings.Add(messages, 1, Severity::kWarning, "m1");
  findings.Add(config, 2, Severity::kWarning, "c2 again");
  findings.Add(config, Findings::kNoLine, Severity::kWarning, "c whole");
  findings.Add(Findings::kNoFile, Findings::kNoLine, Severity::kWarning, "run");
  EXPECT_EQ(EnglishReport(findings),
            Report({"korva98: warning: run", "korva.cfg: warning: c whole", "korva.cfg:2: error: c2",
                    "korva.cfg:2: warning: c2 again", "korva.cfg:5: warning: c5",
                    "MAIL.TXT:1: warning: m1", "MAIL.TXT:9: error: m9",
                    "Errors: 2, warnings: 5."}));
  // The cause a run tells is the first error found, wherever it sorts.
  EXPECT_EQ(findings.CauseLine(), "MAIL.TXT:9: m9");
}

// The report's every line is made with the conventions given: the run's
// own findings and the line of those left out start with its prefix, and
// each line ends with its line end.
TEST(FindingsTest, TheReportSpeaksWithTheConventionsGiven) {
  Conventions conventions = kConventions;
  conventions.program_prefix = "tool: ";
  conventions.text_line_end = "\r\n";
  Findings findings;
  for (int i = 0; i < 101; ++i) {
    findings.Add(Findings::kNoFile, Findings::kNoLine, Severity::kError, "r");
  }
  const int messages = findings.AddFile("MAIL.TXT");
  findings.Add(messages, 3, Severity::kWarning, "w");
  std::string expected;
  for (int i = 0; i < 100; ++i) expected += "tool: error: r\r\n";
  expected += "tool: Findings left out here: 1.\r\nMAIL.TXT:3: warning: w\r\n"
              "Errors: 101, warnings: 1.\r\n";
  EXPECT_EQ(findings.Report(EnglishTexts(), conventions), expected);
  // Nothing found: the summary alone.
  EXPECT_EQ(Findings().Report(EnglishTexts(), conventions), "Errors: 0, warnings: 0.\r\n");
}

// What a failing run tells: the marked cause, else the first error; the
// run's own without a place; nothing when there is no error.
TEST(FindingsTest, TheCauseLineIsTheMarkedCauseOrTheFirstError) {
  struct Case {
    const char* name;
    bool error_in_file;
    bool error_of_run;
    bool marked;
    std::string cause;
  };
  const Case cases[] = {
      {"warnings only", false, false, false, ""},
      {"an error in a file", true, false, false, "MAIL.TXT:4: e"},
      {"the run's own error", false, true, false, "r"},
      {"the first error found", true, true, false, "MAIL.TXT:4: e"},
      {"a marked cause", true, true, true, "korva.cfg:1: m"},
      {"a marked cause and no error", false, false, true, "korva.cfg:1: m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Findings findings;
    const int config = findings.AddFile("korva.cfg");
    const int messages = findings.AddFile("MAIL.TXT");
    findings.Add(config, 1, Severity::kWarning, "m");
    if (c.error_in_file) findings.Add(messages, 4, Severity::kError, "e");
    if (c.error_of_run) findings.Add(Findings::kNoFile, Findings::kNoLine, Severity::kError, "r");
    if (c.marked) findings.MarkCause(config, 1, "m");
    EXPECT_EQ(findings.CauseLine(), c.cause);
  }
}

// LeadWith changes nothing when its cause is not found, or once it has
// been applied to the finding added last; an error that follows gives its
// error to its cause (the counts stay), and a follow-on of another file
// than its cause's keeps its own file's place.
TEST(FindingsTest, LeadWithJoinsTheLastFindingToItsCauseOnce) {
  struct Case {
    const char* name;
    bool cause_is_error;
    bool symptom_in_messages;
    int cause_line;
    const char* cause_text;
    int times;
    std::vector<std::string> report;
  };
  const std::vector<std::string> unchanged = {"korva.cfg:1: warning: LF", "korva.cfg:2: warning: w",
                                              "korva.cfg:3: error: x", "Errors: 1, warnings: 2."};
  const std::vector<std::string> joined = {"korva.cfg:1: error: LF",
                                           "korva.cfg:3: warning: x (follows)",
                                           "korva.cfg:2: warning: w", "Errors: 1, warnings: 2."};
  const Case cases[] = {
      {"another text", false, false, 1, "CR", 1, unchanged},
      {"another line", false, false, 2, "LF", 1, unchanged},
      {"once", false, false, 1, "LF", 1, joined},
      {"applied twice", false, false, 1, "LF", 2, joined},
      {"an error caused by an error", true, false, 1, "LF", 1, joined},
      {"a cause in another file", false, true, 1, "LF", 1,
       {"korva.cfg:1: error: LF", "korva.cfg:2: warning: w", "MAIL.TXT:3: warning: x (follows)",
        "Errors: 1, warnings: 2."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Findings findings;
    const int config = findings.AddFile("korva.cfg");
    const int messages = findings.AddFile("MAIL.TXT");
    findings.Add(config, 1, c.cause_is_error ? Severity::kError : Severity::kWarning, "LF");
    findings.Add(config, 2, Severity::kWarning, "w");
    findings.Add(c.symptom_in_messages ? messages : config, 3, Severity::kError, "x");
    for (int i = 0; i < c.times; ++i) {
      findings.LeadWith(config, c.cause_line, c.cause_text, "(follows)", EnglishTexts());
    }
    EXPECT_EQ(EnglishReport(findings), Report(c.report));
    EXPECT_EQ(findings.errors(), 1);
    EXPECT_EQ(findings.warnings(), 2);
  }
}

// A follow-on left out of a full file leaves its cause as it was.
TEST(FindingsTest, AFollowOnLeftOutChangesNothing) {
  Findings findings;
  const int config = findings.AddFile("korva.cfg");
  for (int line = 1; line <= 100; ++line) findings.Add(config, line, Severity::kWarning, "LF");
  findings.Add(config, 101, Severity::kWarning, "x");
  findings.LeadWith(config, 1, "LF", "(follows)", EnglishTexts());
  const std::string report = EnglishReport(findings);
  EXPECT_EQ(report.find("(follows)"), std::string::npos) << report;
  EXPECT_EQ(report.find("error: LF"), std::string::npos) << report;
  EXPECT_EQ(findings.errors(), 0);
  EXPECT_EQ(findings.warnings(), 101);
}

// A follow-on's note is joined as the user's language joins two
// sentences, and the follow-on comes right after its cause.
TEST(FindingsTest, AFollowOnsNoteIsJoinedInTheUsersLanguage) {
  Findings findings;
  const int config = findings.AddFile("korva.cfg");
  findings.Add(config, 1, Severity::kWarning, "LF");
  findings.Add(config, 2, Severity::kWarning, "w");
  findings.Add(config, 3, Severity::kWarning, "x");
  const Catalogue& japanese = testing::JapaneseTexts();
  findings.LeadWith(config, 1, "LF", "(n)", japanese);
  const std::string joined = TwoSentences(japanese, "x", "(n)");
  EXPECT_NE(joined, "x (n)");  // the Japanese join has no blank
  EXPECT_EQ(findings.Report(japanese, kConventions),
            Sjis("korva.cfg:1: 警告: LF\nkorva.cfg:3: 警告: ") + joined +
                Sjis("\nkorva.cfg:2: 警告: w\nエラー 0 件、警告 3 件\n"));
}

}  // namespace
}  // namespace korva
