#include "driver/korva98.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ground/sjis.h"
#include "tests/memory_host.h"
#include "tests/test_support.h"
#include "text/fatal_error.h"
#include "text/messages.h"

namespace korva {
namespace {

const std::string kConfig = "MAIL\r\nEND\r\n";
const std::string kMessages = "DW;FOO;x\r\n--\r\n/ES\r\n";

TEST(RunKorva98Test, DerivesEveryNameFromTheFileArgument) {
  MemoryHost host;
  host.arguments = "05 b:\\data\\mail.txt";
  host.Put("B:\\DATA\\korva.cfg", kConfig);
  host.Put("B:\\DATA\\MAIL.TXT", kMessages);
  EXPECT_EQ(RunKorva98(host), kExitDone) << host.shown;
  EXPECT_EQ(host.Bytes("B:\\DATA\\MAIL.TXT"), kMessages);
  EXPECT_FALSE(host.Has("B:\\DATA\\MAIL.tmp"));
}

TEST(RunKorva98Test, TheFileArgumentStartsAtTheFourthByte) {
  MemoryHost host;
  host.arguments = "5 MAIL.TXT";  // one digit: the file argument is "AIL.TXT"
  host.Put("korva.cfg", "AIL\r\nEND\r\n");
  host.Put("AIL.TXT", kMessages);
  host.Put("MAIL.TXT", "untouched");
  EXPECT_EQ(RunKorva98(host), kExitDone) << host.shown;
  EXPECT_EQ(host.Bytes("MAIL.TXT"), "untouched");
}

TEST(RunKorva98Test, KeyWaitOnlyOnAConsole) {
  for (bool interactive : {false, true}) {
    MemoryHost host;
    host.interactive = interactive;
    host.arguments = "20 MAIL.TXT";
    RunKorva98(host);  // no korva.cfg: error 53
    EXPECT_EQ(host.keys_waited, interactive ? 1 : 0);
    std::string prompt = std::string(KeyPromptText()) + "\r\n";
    bool ends_with_prompt = host.shown.size() > prompt.size() &&
                            host.shown.substr(host.shown.size() - prompt.size()) == prompt;
    EXPECT_EQ(ends_with_prompt, interactive);
  }
}

// The key is waited for after the report, with nothing held: a work file
// kept for a refused replace is let go before the wait.
TEST(RunKorva98Test, NothingIsHeldDuringTheKeyWait) {
  MemoryHost host;
  host.interactive = true;
  host.arguments = "20 MAIL.TXT";
  host.Put("korva.cfg", kConfig);
  host.Put("MAIL.TXT", kMessages);
  host.Find("MAIL.TXT")->read_only = true;
  EXPECT_EQ(RunKorva98(host), kExitFatal);
  EXPECT_NE(host.shown.find(ErrorMessage(75)), std::string::npos) << host.shown;
  EXPECT_EQ(host.keys_waited, 1);
  EXPECT_EQ(host.outputs_held_at_key_wait, 0u);
}

// A dry run shows the work file on standard output: one redirected into
// korva.cfg or the message file would write what it reads (55).
TEST(RunKorva98Test, ADryRunDoesNotWriteIntoItsInputs) {
  for (const char* output : {"korva.cfg", "mail.txt", "OTHER.TXT"}) {
    MemoryHost host;
    host.arguments = "--dry-run 20 MAIL.TXT";
    host.Put("korva.cfg", kConfig);
    host.Put("MAIL.TXT", kMessages);
    host.Put("OTHER.TXT", "");
    host.output_file = output;
    const bool refused = std::string(output) != "OTHER.TXT";
    EXPECT_EQ(RunKorva98(host), refused ? kExitFatal : kExitDone) << output;
    EXPECT_EQ(host.shown.find(kMessages) != std::string::npos, !refused) << output;
    if (refused) {
      EXPECT_NE(host.errors.find(ErrorLineText(55, EnglishTexts())), std::string::npos) << output << host.errors;
    }
  }
}

// A message file whose lines end in LF alone would be rewritten as one
// line: it is refused (75) before the replace, as a run and as a dry run,
// and the line on standard error gives the command that fixes it. LF
// inside lines ended by CR LF, and a file with no line end at all, are
// lines as ever.
TEST(RunKorva98Test, AMessageFileWithLfLineEndsAloneIsRefused) {
  const std::string config = "MAIL\r\nDEF_SIGN\r\n--\r\nSIGN_01\r\nS1\r\nSIGN_END\r\nEND\r\n";
  // Messages of 78 bytes, as a file too large for one line of 32767.
  std::string large;
  while (large.size() <= 32767) large += "DW;FOO;x\n" + std::string(60, 'a') + "\n--\n/ES\n";
  struct Case {
    const char* name;
    std::string messages;
    bool refused;
    std::string written;  // the message file after a run that is not refused
  } cases[] = {
      {"LF alone", "DW;FOO;x\n--\n/ES\n", true, ""},
      {"LF alone, no LF after the last line", "DW;FOO;x\n--\n/ES", true, ""},
      {"LF alone up to a 0x1A", "DW;FOO;x\n--\n/ES\n\x1A", true, ""},
      {"one LF", "\n", true, ""},
      {"LF alone, past the longest line", large, true, ""},
      {"LF inside lines ended by CR LF", "DW;FOO;x\r\na\nb\r\n--\r\n/ES\r\n", false,
       "DW;FOO;x\r\na\nb\r\nS1\r\n/ES\r\n"},
      {"LF before the only CR", "DW;FOO;x\n--\r", false, "DW;FOO;x\n--\r\n"},
      {"no line end at all", "DW;FOO;x", false, "DW;FOO;x\r\n"},
  };
  for (const Case& c : cases) {
    for (bool dry_run : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (dry_run ? ", dry run" : ""));
      MemoryHost host;
      host.arguments = dry_run ? "--dry-run 20 MAIL.TXT" : "20 MAIL.TXT";
      host.Put("korva.cfg", config);
      host.Put("MAIL.TXT", c.messages);
      const int status = RunKorva98(host);
      EXPECT_FALSE(host.Has("MAIL.tmp"));
      EXPECT_EQ(host.Bytes("MAIL.TXT"), c.refused || dry_run ? c.messages : c.written);
      if (!c.refused) {
        EXPECT_EQ(status, kExitDone) << host.errors;
        if (dry_run) {
          EXPECT_EQ(host.shown, c.written);
        }
        continue;
      }
      EXPECT_EQ(status, kExitFatal);
      // A dry run shows its screen on standard error, and nothing of the
      // file reaches standard output.
      const std::string& screen = dry_run ? host.errors : host.shown;
      EXPECT_NE(screen.find(ErrorMessage(75)), std::string::npos) << screen;
      const std::string line = "korva98: MAIL.TXT:1: " + testing::LfOnlyRefusal("MAIL.TXT") +
                               "\nkorva98: To see more: korva98 --check 20 MAIL.TXT\n";
      EXPECT_TRUE(host.errors.ends_with(line)) << host.errors;
      if (dry_run) {
        EXPECT_EQ(host.shown, "");
      }
    }
  }
}

// The columns a CP932 line takes on a terminal: a double-byte character
// two, any other one.
std::size_t Columns(std::string_view line) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < line.size(); at += CharWidthAt(line, at)) {
    columns += CharWidthAt(line, at) == 2 ? 2 : 1;
  }
  return columns;
}

// --help is read in a terminal of 80 columns: no line of it, in English or
// in Japanese, is wider.
TEST(RunKorva98Test, HelpFitsEightyColumns) {
  EXPECT_EQ(Columns("\x82\xa0" "a" "\xb1"), 4u);  // あ, a and a half-width ｱ
  for (bool japanese : {false, true}) {
    SCOPED_TRACE(japanese ? "Japanese" : "English");
    MemoryHost host;
    if (japanese) host.UseTexts(&testing::JapaneseTexts());
    host.arguments = "--help";
    ASSERT_EQ(RunKorva98(host), kExitDone);
    std::size_t lines = 0;
    for (std::size_t start = 0; start < host.shown.size(); ++lines) {
      const std::size_t end = std::min(host.shown.find('\n', start), host.shown.size());
      const std::string_view line = std::string_view(host.shown).substr(start, end - start);
      EXPECT_LE(Columns(line), 80u) << line;
      start = end + 1;
    }
    EXPECT_GT(lines, 10u);
  }
}

// How many fatal error reports the screen holds.
int ReportsShown(const std::string& shown) {
  int reports = 0;
  for (std::size_t at = shown.find("\r\nmodule="); at != std::string::npos;
       at = shown.find("\r\nmodule=", at + 1)) {
    ++reports;
  }
  return reports;
}

// After a failure over what the files hold, the cause is looked for by a
// second, silent reading (inputs 3 and 4, korva.cfg and the message file);
// memory that runs out there drops it: the run's one report stays the
// only one, its own line tells the failure, and nothing is changed.
TEST(RunKorva98Test, ACauseThatRunsOutOfMemoryIsDroppedForTheRunsOwnLine) {
  const std::string cut_off = "DW;FOO;x\r\n--\r\n";  // no "/ES"
  for (std::size_t input : {3, 4}) {
    SCOPED_TRACE(input);
    MemoryHost host;
    host.arguments = "20 MAIL.TXT";
    host.Put("korva.cfg", kConfig);
    host.Put("MAIL.TXT", cut_off);
    host.bad_alloc_at_input = input;
    EXPECT_EQ(RunKorva98(host), kExitFatal);
    EXPECT_EQ(ReportsShown(host.shown), 1) << host.shown;
    EXPECT_NE(host.shown.find(ErrorMessage(62)), std::string::npos) << host.shown;
    EXPECT_EQ(host.errors, "korva98: MAIL.TXT: " + ErrorLineText(62, EnglishTexts()) + "\n");
    EXPECT_EQ(host.inputs_opened.size(), input);
    EXPECT_EQ(host.Bytes("MAIL.TXT"), cut_off);
    EXPECT_FALSE(host.Has("MAIL.tmp"));
  }
}

// A check that runs out of memory (here as it opens the message file)
// shows what it found before, then fails with the one report of 14.
TEST(RunKorva98Test, ACheckThatRunsOutOfMemoryShowsItsFindingsThenTheReport) {
  MemoryHost host;
  host.arguments = "--check 20 MAIL.TXT";
  host.Put("korva.cfg", "MAIL\r\nSIGN_2\r\nEND\r\n");
  host.Put("MAIL.TXT", kMessages);
  host.bad_alloc_at_input = 2;
  EXPECT_EQ(RunKorva98(host), kExitFatal);
  const std::size_t report = host.shown.find("\r\n" + ErrorMessage(14) + "\r\nmodule=");
  ASSERT_NE(report, std::string::npos) << host.shown;
  EXPECT_EQ(host.shown.substr(0, report),
            "korva.cfg:1: warning: There is no DEF_SIGN, so every empty line of a body is replaced "
            "by a signature.\n"
            "korva.cfg:1: warning: There is no SIGN_ section, so no general signature is inserted.\n"
            "korva.cfg:2: warning: \"SIGN_2\" is not SIGN_nn (the number has two digits). This "
            "line is skipped.\n"
            "Errors: 0, warnings: 3.\n");
  EXPECT_EQ(ReportsShown(host.shown), 1) << host.shown;
  EXPECT_EQ(host.errors, "korva98: " + ErrorLineText(14, EnglishTexts()) + "\n");
  EXPECT_EQ(host.Bytes("MAIL.TXT"), kMessages);
}

// Before the lock a work file is told from the message file by its name
// alone: another run exchanging the two, caught midway, shows one file
// under both names while it holds the message file, and a run meeting it
// waits its turn (70). Held, a work file that is the message file under
// another name (a hard link) is refused (55).
TEST(RunKorva98Test, AWorkFileIsTheMessageFileByItsIdentityOnlyOnceHeld) {
  for (bool held_by_another : {true, false}) {
    SCOPED_TRACE(held_by_another);
    MemoryHost host;
    host.arguments = "20 MAIL.TXT";
    host.Put("korva.cfg", kConfig);
    host.Put("MAIL.TXT", kMessages);
    host.Put("MAIL.tmp", kMessages);
    host.Find("MAIL.tmp")->inode = host.Find("MAIL.TXT")->inode;
    host.Find("MAIL.TXT")->locked = held_by_another;
    EXPECT_EQ(RunKorva98(host), kExitFatal);
    EXPECT_EQ(host.errors, held_by_another ? "korva98: MAIL.TXT: " + ErrorLineText(70, EnglishTexts()) + "\n"
                                           : "korva98: MAIL.tmp: " + ErrorLineText(55, EnglishTexts()) + "\n");
    EXPECT_EQ(host.Bytes("MAIL.TXT"), kMessages);
    EXPECT_EQ(host.replacements, 0);
  }
}

TEST(RunKorva98Test, AWriteFailureKeepsTheMessageFile) {
  MemoryHost host;
  host.arguments = "20 MAIL.TXT";
  host.Put("korva.cfg", kConfig);
  host.Put("MAIL.TXT", kMessages);
  host.write_limit = 4;
  EXPECT_EQ(RunKorva98(host), kExitFatal);
  EXPECT_NE(host.shown.find(ErrorMessage(61)), std::string::npos);
  EXPECT_EQ(host.errors, "korva98: MAIL.tmp: " + ErrorLineText(61, EnglishTexts()) + "\n");
  EXPECT_EQ(host.Bytes("MAIL.TXT"), kMessages);
}

// A real run reads under a lock, so a writer that holds one stops it (70);
// a dry run and a check take none, and read on past it.
TEST(RunKorva98Test, OnlyARealRunLocksItsInputs) {
  const std::string config = "MAIL\r\nDEF_SIGN\r\n--\r\nSIGN_01\r\nS1\r\nSIGN_END\r\nEND\r\n";
  struct Case {
    const char* options;
    InputLock lock;
  } cases[] = {
      {"", InputLock::kShared},
      {"--dry-run ", InputLock::kNone},
      {"--check ", InputLock::kNone},
  };
  for (const Case& c : cases) {
    for (const char* locked : {"", "korva.cfg", "MAIL.TXT"}) {
      const std::string what = std::string(c.options) + "locked: " + locked;
      MemoryHost host;
      host.arguments = std::string(c.options) + "20 MAIL.TXT";
      host.Put("korva.cfg", config);
      host.Put("MAIL.TXT", kMessages);
      if (*locked) host.Find(locked)->locked = true;
      const int status = RunKorva98(host);
      if (*locked && c.lock == InputLock::kShared) {
        EXPECT_EQ(status, kExitFatal) << what;
        EXPECT_NE(host.shown.find(ErrorMessage(70)), std::string::npos) << what << host.shown;
      } else {
        EXPECT_EQ(status, 0) << what << host.shown << host.errors;
      }
      ASSERT_FALSE(host.inputs_opened.empty()) << what;
      EXPECT_EQ(host.inputs_opened.front().name, "korva.cfg") << what;
      if (status == 0) {
        EXPECT_EQ(host.inputs_opened.back().name, "MAIL.TXT") << what;
      }
      // The file the run replaces is held until it is replaced.
      for (const MemoryHost::InputOpened& opened : host.inputs_opened) {
        const bool replaced = c.lock == InputLock::kShared && opened.name == "MAIL.TXT";
        EXPECT_EQ(opened.lock, replaced ? InputLock::kReplaced : c.lock) << what << ": " << opened.name;
      }
      if (c.lock == InputLock::kNone) {
        EXPECT_EQ(host.Bytes("MAIL.TXT"), kMessages) << what;
        EXPECT_FALSE(host.Has("MAIL.tmp")) << what;
      }
    }
  }
}

// Only a plain run may change files, and the host hears so once, before
// anything is written; every option, known or not, writes output only.
TEST(RunKorva98Test, TheHostHearsWhetherTheProcessMayChangeFiles) {
  struct Case {
    const char* arguments;
    Writes writes;
  } cases[] = {
      {"20 MAIL.TXT", Writes::kFiles},
      {"", Writes::kFiles},  // a run without a command tail shows the usage
      {"--check 20 MAIL.TXT", Writes::kOutputOnly},
      {"--check", Writes::kOutputOnly},
      {"--dry-run 20 MAIL.TXT", Writes::kOutputOnly},
      {"--help", Writes::kOutputOnly},
      {"/?", Writes::kOutputOnly},
      {"--version", Writes::kOutputOnly},
      {"--no-such-option", Writes::kOutputOnly},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.arguments = c.arguments;
    host.Put("korva.cfg", kConfig);
    host.Put("MAIL.TXT", kMessages);
    (void)RunKorva98(host);
    EXPECT_EQ(host.writes_told, std::vector<Writes>{c.writes}) << c.arguments;
  }
}

// The driver words the line a signal ends a run with, and tells it before
// the files it names are opened: the program alone at first, then the
// message file, before it is opened to be replaced.
TEST(RunKorva98Test, TheHostIsToldTheInterruptLinesBeforeTheFilesTheyName) {
  MemoryHost host;
  host.arguments = "20 MAIL.TXT";
  host.Put("korva.cfg", kConfig);
  host.Put("MAIL.TXT", kMessages);
  ASSERT_EQ(RunKorva98(host), 0);
  ASSERT_EQ(host.interrupt_lines_told.size(), 2u);
  const auto& first = host.interrupt_lines_told[0];
  EXPECT_EQ(first.during, "korva98: " + std::string("Interrupted by a signal."));
  EXPECT_EQ(first.inputs_opened, 0u);
  const auto& named = host.interrupt_lines_told[1];
  EXPECT_EQ(named.during, "korva98: MAIL.TXT: " + std::string("Interrupted by a signal."));
  EXPECT_EQ(named.after_replace, "korva98: MAIL.TXT: " + std::string("Interrupted by a signal; the message file was already replaced."));
  // korva.cfg had been read; the message file was opened after.
  EXPECT_EQ(named.inputs_opened, 1u);
  EXPECT_EQ(host.inputs_opened.back().name, "MAIL.TXT");
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

// Twenty signatures and five placeholders: runs seeded differently write
// different signatures.
std::string ManySignatures() {
  std::string config = "MAIL\r\nDEF_SIGN\r\n--\r\n";
  for (int n = 1; n <= 20; ++n) {
    const std::string number = (n < 10 ? "0" : "") + std::to_string(n);
    config += "SIGN_" + number + "\r\nsignature " + number + "\r\nSIGN_END\r\n";
  }
  return config + "END\r\n";
}
const std::string kFivePlaceholders =
    "DW;A;x\r\n--\r\n/ES\r\nDW;B;x\r\n--\r\n/ES\r\nDW;C;x\r\n--\r\n/ES\r\nDW;D;x\r\n--\r\n/ES\r\n"
    "DW;E;x\r\n--\r\n/ES\r\n";

std::string DryRunAt(ClockReading clock) {
  MemoryHost host;
  host.clock = clock;
  host.arguments = "--dry-run 20 MAIL.TXT";
  host.Put("korva.cfg", ManySignatures());
  host.Put("MAIL.TXT", kFivePlaceholders);
  EXPECT_EQ(RunKorva98(host), kExitDone) << host.errors;
  return host.shown;
}

// The seed is the clock's second with its hundredths rounded: at .50 and
// above the second rounds up, in a dry run as in a real one.
TEST(RunKorva98Test, ADryRunRoundsTheClockLikeARun) {
  const ClockReading half_past = {12, 0, 7, 50};
  const std::string dry = DryRunAt(half_past);
  EXPECT_EQ(dry, DryRunAt({12, 0, 8, 0}));
  EXPECT_EQ(DryRunAt({12, 0, 7, 49}), DryRunAt({12, 0, 7, 0}));
  ASSERT_NE(dry, DryRunAt({12, 0, 7, 0})) << "the seconds 7 and 8 should sign differently";
  MemoryHost run;
  run.clock = half_past;
  run.arguments = "20 MAIL.TXT";
  run.Put("korva.cfg", ManySignatures());
  run.Put("MAIL.TXT", kFivePlaceholders);
  ASSERT_EQ(RunKorva98(run), kExitDone) << run.errors;
  EXPECT_EQ(run.Bytes("MAIL.TXT"), dry);
}

// A body line is the placeholder only byte for byte: "SIG" is not "sig".
TEST(RunKorva98Test, ThePlaceholderIsMatchedWithItsCase) {
  MemoryHost host;
  host.arguments = "20 MAIL.TXT";
  host.Put("korva.cfg", "MAIL\r\nDEF_SIGN\r\nsig\r\nSIGN_01\r\n-- me\r\nSIGN_END\r\nEND\r\n");
  host.Put("MAIL.TXT", "DW;FOO;x\r\nSIG\r\nsig\r\nSig\r\n/ES\r\n");
  ASSERT_EQ(RunKorva98(host), kExitDone) << host.errors;
  EXPECT_EQ(host.Bytes("MAIL.TXT"), "DW;FOO;x\r\nSIG\r\n-- me\r\nSig\r\n/ES\r\n");
}

// A plain run asks the host about each of its names once: korva.cfg is
// opened, the message file's links are followed and its name on disk
// looked up for the interrupt line before it is opened to be replaced,
// the work file is told apart from the open files and created. The
// answers are passed on from there: the replace acts on the hold the open
// gave, and korva.cfg is compared with the message file as both were
// opened. A run whose message file holds no placeholder names it once
// more, by the same answer.
TEST(RunKorva98Test, APlainRunAsksAboutEachNameOnce) {
  const std::vector<std::string> asked = {
      "OpenInput korva.cfg",      "FollowLinks MAIL.TXT", "LeafOnDisk MAIL.TXT",
      "OpenInput MAIL.TXT",       "Identify MAIL.tmp",    "CreateOutput MAIL.tmp",
      "LeafOnDisk korva.cfg",
  };
  for (const std::string& messages : {kMessages, std::string("DW;FOO;x\r\nbody\r\n/ES\r\n")}) {
    MemoryHost host;
    host.arguments = "20 mail.txt";
    host.Put("KORVA.CFG", kConfig);
    host.Put("MAIL.TXT", messages);
    EXPECT_EQ(RunKorva98(host), kExitDone) << host.errors;
    EXPECT_EQ(host.replacements, 1);
    EXPECT_EQ(host.lookups, asked) << messages;
  }
}

}  // namespace
}  // namespace korva
