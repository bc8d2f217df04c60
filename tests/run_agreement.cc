#include "tests/run_agreement.h"

#include <gtest/gtest.h>

#include "config/loader.h"
#include "driver/korva98.h"
#include "tests/memory_host.h"

namespace korva {
namespace {

constexpr ClockReading kPinnedClock = {12, 0, 7, 0};

struct Outcome {
  int status;
  std::string shown;
  MemoryHost host;
};

void RunWith(const AgreementCase& c, const std::string& option, Outcome& outcome) {
  MemoryHost& host = outcome.host;
  host.clock = kPinnedClock;
  host.arguments = option + c.capacity + " " + c.base + ".TXT";
  host.Put("korva.cfg", c.config);
  host.Put(c.base + ".TXT", c.messages);
  outcome.status = RunKorva98(host);
  outcome.shown = host.shown;
}

}  // namespace

void ExpectCheckAndDryRunAgree(const AgreementCase& c) {
  const std::string message_file = c.base + ".TXT";
  const std::string work_file = c.base + ".tmp";
  Outcome run, check, dry;
  RunWith(c, "", run);
  RunWith(c, "--check ", check);
  RunWith(c, "--dry-run ", dry);

  const bool run_failed = run.status != kExitDone;
  EXPECT_EQ(check.status == 2, run_failed)
      << "run " << run.status << ", check " << check.status << ":\n" << check.shown;
  // The error is a finding of its own, not the fallback for a failure the
  // checker did not explain.
  EXPECT_EQ(check.shown.find(ConfigFailureText()), std::string::npos)
      << check.shown;
  EXPECT_EQ(dry.status, run.status);

  // What the run left where the signed text goes.
  std::string signed_text = run_failed ? run.host.Bytes(work_file) : run.host.Bytes(message_file);
  EXPECT_EQ(dry.shown, signed_text);
  // The screen of a dry run is on standard error; a real run's on standard
  // output, line for line the same.
  std::string screen;
  for (char byte : run.shown) {
    if (byte == '\r') continue;
    screen.push_back(byte);
  }
  EXPECT_EQ(dry.host.errors, screen + run.host.errors);

  for (Outcome* unchanged : {&check, &dry}) {
    EXPECT_EQ(unchanged->host.Bytes(message_file), c.messages);
    EXPECT_EQ(unchanged->host.Bytes("korva.cfg"), c.config);
    EXPECT_FALSE(unchanged->host.Has(work_file));
  }
}

}  // namespace korva
