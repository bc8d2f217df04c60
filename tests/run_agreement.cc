#include "tests/run_agreement.h"

#include "check/check.h"
#include "driver/korva98.h"
#include "tests/memory_host.h"

namespace korva {
namespace {

// Signatures are drawn from the clock, so the runs must share one reading for their outputs to be
// comparable.
constexpr ClockReading kPinnedClock = {12, 0, 7, 0};

struct Outcome {
  int status = 0;
  MemoryHost host;
};

void RunWith(const AgreementCase& c, const std::string& option, Outcome& outcome) {
  MemoryHost& host = outcome.host;
  host.clock = kPinnedClock;
  // A non-empty option brings its own trailing space: "--check " gives "--check 20 MAIL.TXT", ""
  // gives "20 MAIL.TXT".
  host.arguments = option + c.capacity + " " + c.base + ".TXT";
  host.Put("korva.cfg", c.config);
  host.Put(c.base + ".TXT", c.messages);
  outcome.status = RunKorva98(host);
}

// The screen as standard error has it: line by line, LF for CR LF.
std::string AsErrorLines(const std::string& screen) {
  std::string lines;
  for (char byte : screen) {
    if (byte != '\r') lines.push_back(byte);
  }
  return lines;
}

}  // namespace

std::vector<std::string> RunDisagreements(const AgreementCase& c) {
  const std::string message_file = c.base + ".TXT";
  const std::string work_file = c.base + ".tmp";
  Outcome run, check, dry;
  RunWith(c, "", run);
  RunWith(c, "--check ", check);
  RunWith(c, "--dry-run ", dry);

  std::vector<std::string> disagreements;
  const bool run_failed = run.status != kExitDone;
  if ((check.status == 2) != run_failed) {
    disagreements.push_back("run " + std::to_string(run.status) + ", --check " +
                            std::to_string(check.status) + ":\n" + check.host.shown);
  }
  // The error is a finding of its own, not the fallback line for a failure
  // the checker did not explain. Findings are lines ended by LF.
  const std::string fallback =
      "korva98: error: " + std::string(UnexplainedFailureText(EnglishTexts())) + "\n";
  if (("\n" + check.host.shown).find("\n" + fallback) != std::string::npos) {
    disagreements.push_back("--check fell back on the configuration text:\n" + check.host.shown);
  }
  if (dry.status != run.status) {
    disagreements.push_back("run " + std::to_string(run.status) + ", --dry-run " +
                            std::to_string(dry.status));
  }
  // What the run left where the signed text goes.
  const std::string written = run.host.Written(run_failed ? work_file : message_file);
  if (dry.host.shown != written) {
    disagreements.push_back("--dry-run showed\n" + dry.host.shown + "\nthe run wrote\n" + written);
  }
  if (dry.host.errors != AsErrorLines(run.host.shown) + run.host.errors) {
    disagreements.push_back("--dry-run's standard error\n" + dry.host.errors);
  }
  for (Outcome* unchanged : {&check, &dry}) {
    if (unchanged->host.Bytes(message_file) != c.messages ||
        unchanged->host.Bytes("korva.cfg") != c.config || unchanged->host.Has(work_file)) {
      disagreements.push_back(std::string(unchanged == &check ? "--check" : "--dry-run") +
                              " changed a file");
    }
  }
  return disagreements;
}

}  // namespace korva
