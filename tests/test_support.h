// Running the built korva98 in a scratch directory, for end-to-end tests.
#ifndef KORVA_TESTS_TEST_SUPPORT_H_
#define KORVA_TESTS_TEST_SUPPORT_H_

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "host/catalogue.h"
#include "tests/scratch_dir.h"

namespace korva::testing {

struct ToolRun {
  int status = -1;     // exit status, or -1 when the tool did not exit normally
  int signal = 0;      // the signal that ended it, or 0 (POSIX)
  bool core_dumped = false;  // and whether that left a core file (POSIX)
  std::string output;  // standard output, bytes as written
  std::string errors;  // standard error, bytes as written
};

struct ToolOptions {
  std::string cwd;                   // where the tool runs
  std::vector<std::string> args;     // after the program name, written as names are (scratch_dir.h)
  std::string locale = "C";          // LC_ALL for the run (POSIX; Windows has no locale to set)
  std::string faketime;              // when set, the clock is pinned there ("2026-01-01 12:00:07")
};

// Runs korva98 with nothing on standard input and standard output read
// through a pipe. Each host does it its own way (tests/<host>_test_support.cc);
// on Windows the clock is pinned by the libfaketime that tools/wine-run
// preloads, through the file FAKETIME_TIMESTAMP_FILE names.
ToolRun RunTool(const ToolOptions& options);

// Shorthand: korva98 `args` in `dir`, clock pinned at `faketime` when given.
ToolRun RunTool(const ScratchDir& dir, std::vector<std::string> args, std::string faketime = "");

// Whether runs can have their clock pinned (faketime on the PATH on POSIX,
// libfaketime preloaded under Wine).
bool HaveFaketime();

// Whether the tool was built with the address sanitizer. Its allocator
// reads the clock while it starts, before libfaketime is ready, and the two
// can deadlock; the clock-pinned runs are left to the plain build there.
bool ToolHasSanitizer();

// Tests that pin the clock skip without faketime, unless the environment
// says KORVA_REQUIRE_FAKETIME (as CI does), where its absence is a failure.
#define KORVA_NEEDS_FAKETIME()                                                     \
  do {                                                                             \
    if (::korva::testing::ToolHasSanitizer()) {                                    \
      GTEST_SKIP() << "faketime deadlocks with the sanitizer's allocator";         \
    }                                                                              \
    if (!::korva::testing::HaveFaketime()) {                                       \
      if (std::getenv("KORVA_REQUIRE_FAKETIME")) FAIL() << "faketime is missing";  \
      GTEST_SKIP() << "faketime is not installed (apt-get install faketime)";      \
    }                                                                              \
  } while (false)

// `text` ended as the host ends a line on standard error: LF on POSIX,
// CR LF on Windows.
std::string ErrorLine(const std::string& text);

// The bytes of a file of the bundled example directory.
std::string ExampleFile(const std::string& name);

// UTF-8 lines turned into Shift-JIS, each ended as the host ends the lines
// of text for people and tools (findings, --help, --version): LF on POSIX,
// CR LF on Windows.
std::string TextLines(const std::vector<std::string>& utf8_lines);

// UTF-8 lines turned into Shift-JIS and joined with CR LF, each line ended.
std::string SjisLines(const std::vector<std::string>& utf8_lines);

// Lines joined with CR LF, each line ended.
std::string CrLf(const std::vector<std::string>& lines);
std::string CrLf(std::initializer_list<std::string_view> lines);

// UTF-8 text turned into Shift-JIS (iconv on POSIX, code page 932 on Windows).
std::string Sjis(const std::string& utf8);

// The screen bytes every run starts with: empty line, banner, empty line.
std::string BannerScreen();

// The report lines of a fatal error, without the address.
std::string ReportStart(int code, const std::string& module = "KORVA98 ");

// Whether `text` holds the sentence `pattern` (a catalogue text with
// holes "%1$s" ...) with `values` in its first holes: each stretch between
// the holes left open (times, sizes, process ids) must stand in `text`,
// in order.
bool Says(std::string_view text, std::string_view pattern,
          std::initializer_list<std::string_view> values);

// How a host words the texts it adds: its catalogue, and whether it gives
// shell commands as fixes or says what to choose in an editor.
struct Wording {
  const Catalogue& texts;
  bool posix_shell;
};
// English with shell commands, as the hosts of the unit tests word them.
Wording EnglishWording();
// As a tool process of the tests words them: ToolTexts(), and shell
// commands on POSIX alone.
Wording ToolWording();

// --check's advice for a UTF-8 `file`, and for one whose lines end in LF
// alone: a sentence and, where there is a shell, the command that fixes it.
std::string Utf8Advice(const std::string& file, const Wording& wording = EnglishWording());
std::string CrLfAdvice(const std::string& file, const Wording& wording = EnglishWording());
// The text of a message file refused for lines ended by LF alone,
// "(ERR=75)" and its fix.
std::string LfOnlyRefusal(const std::string& file, const Wording& wording = EnglishWording());
// The same for UTF-8 at `byte` of `file` beside the Shift-JIS `other`.
std::string Utf8Clash(int byte, const std::string& other, const std::string& file,
                      const Wording& wording = EnglishWording());

// This build's Japanese catalogue (po/ja.po in CP932), read as a Windows
// build reads the one it embeds.
const Catalogue& JapaneseTexts();

// The catalogue the tool speaks in a tool process of the tests: English
// on POSIX, where it runs in the C locale; Japanese on Windows, where Wine
// runs in a Japanese locale. Spoken(id) is `id` in that language.
const Catalogue& ToolTexts();
// Whether a tool process of the tests gives shell commands as fixes: on
// POSIX; on Windows it says what to choose in an editor.
bool ToolHasPosixShell();
// CP932 text for people as a tool process of the tests writes it: in the
// C locale of POSIX every byte beyond ASCII as \xNN; on Windows as it is.
std::string ToolText(const std::string& cp932);
std::string Spoken(const char* english);
// The sentence `english` in that language with its holes filled.
std::string Spoken(const char* english, std::initializer_list<std::string_view> values);
// A line of korva.cfg or of the message file in the quotes of that language.
std::string SpokenQuote(std::string_view line);
// Two sentences, the second after the first, as that language joins them.
std::string SpokenPair(std::string_view first, std::string_view second);
// The text of error number `code` for standard error and --check, in that
// language, "(ERR=n)" included.
std::string SpokenError(int code);

// A line of the tool's standard error as it writes it: "korva98: ", the
// file (with ": ") unless `file` is empty, the CP932 `text`, and the line end.
std::string ToolErrorLine(std::string_view file, std::string_view text);
// CP932 lines as the tool writes text for people (ToolText), each ended as
// the host ends them.
std::string ToolLines(const std::vector<std::string>& cp932_lines);

}  // namespace korva::testing

#endif  // KORVA_TESTS_TEST_SUPPORT_H_
