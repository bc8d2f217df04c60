/*
 * Builds the byte strings that end-to-end tests expect from a korva98 process: files with CR LF,
 * screen reports, standard-error lines and advice. Sentences for people start from an English
 * text, which is translated through a catalogue and has its holes filled by Sentence; ToolText and
 * ErrorLine then give a line its host form. Text in UTF-8 must go through Sjis before ToolText,
 * which takes CP932.
 */
#include "tests/test_support.h"

#include <fstream>
#include <iterator>
#include <utility>

#include "check/fix_command.h"
#include "text/fatal_error.h"
#include "text/mo_catalogue.h"
#include "text/sentence.h"

namespace korva::testing {

Wording EnglishWording() { return {EnglishTexts(), true}; }

Wording ToolWording() { return {ToolTexts(), ToolHasPosixShell()}; }

// The editor text has no hole, so it is returned as translated; only the shell text goes through
// Sentence, to receive the command for `file`.
std::string Utf8Advice(const std::string& file, const Wording& wording) {
  if (!wording.posix_shell) {
    return std::string(wording.texts.Translate(
        "The file is in UTF-8, but korva98 reads Shift-JIS. Save it in your editor as Shift-JIS "
        "(ANSI) with CR LF line ends."));
  }
  return Sentence(wording.texts.Translate("The file is in UTF-8, but korva98 reads Shift-JIS. This "
                                          "converts it and ends its lines in CR LF: %1$s"),
                  {Utf8FixCommand(file)});
}

std::string CrLfAdvice(const std::string& file, const Wording& wording) {
  if (!wording.posix_shell) {
    return std::string(wording.texts.Translate("Save it in your editor with CR LF line ends."));
  }
  return Sentence(wording.texts.Translate("This ends every line in CR LF: %1$s"), {CrLfFixCommand(file)});
}

std::string LfOnlyRefusal(const std::string& file, const Wording& wording) {
  // "(ERR=75)" is appended outside the translated text, so it reads the same in every language.
  // The joining pattern is itself translated, which leaves the spacing between the two sentences
  // to the catalogue.
  const std::string refusal =
      std::string(wording.texts.Translate("Its lines end in LF alone, so korva98 would read it as one line.")) +
      "(ERR=75)";
  return Sentence(wording.texts.Translate("%1$s %2$s"), {refusal, CrLfAdvice(file, wording)});
}

// `file` is the one in UTF-8 and gets the advice, while `other` is only named. `byte` counts from
// 1: in a file starting "; 設定" the clash is at byte 3.
std::string Utf8Clash(int byte, const std::string& other, const std::string& file,
                      const Wording& wording) {
  const std::string clash =
      Sentence(wording.texts.Translate("Byte %1$s holds a UTF-8 character, and %2$s is Shift-JIS."),
               {std::to_string(byte), other}) +
      "(ERR=75)";
  return Sentence(wording.texts.Translate("%1$s %2$s"), {clash, Utf8Advice(file, wording)});
}

bool ToolHasSanitizer() { return KORVA_TOOL_SANITIZED != 0; }

ToolRun RunTool(const ScratchDir& dir, std::vector<std::string> args, std::string faketime) {
  ToolOptions options;
  options.cwd = dir.path();
  options.args = std::move(args);
  options.faketime = std::move(faketime);
  return RunTool(options);
}

std::string ExampleFile(const std::string& name) {
  // Binary mode keeps CR LF and 0x1A as stored on Windows. A file that cannot be opened yields an
  // empty string, not an error.
  std::ifstream in(KORVA_EXAMPLE_DIR "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string SjisLines(const std::vector<std::string>& utf8_lines) {
  std::vector<std::string> lines;
  for (const std::string& line : utf8_lines) lines.push_back(Sjis(line));
  return CrLf(lines);
}

std::string TextLines(const std::vector<std::string>& utf8_lines) {
  std::string bytes;
  for (const std::string& line : utf8_lines) bytes += ErrorLine(ToolText(Sjis(line)));
  return bytes;
}

namespace {

template <typename Lines>
std::string EachEndedByCrLf(const Lines& lines) {
  std::string bytes;
  for (std::string_view line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace

std::string CrLf(const std::vector<std::string>& lines) { return EachEndedByCrLf(lines); }

// A braced list of literals prefers this overload to the vector one. The views need to last only
// for the call, so temporaries such as Sjis(...) may stand in the list.
std::string CrLf(std::initializer_list<std::string_view> lines) { return EachEndedByCrLf(lines); }

std::string BannerScreen() {
  return CrLf({"", Sjis("ＲＹ専用マルチシグネチャ作成ツール　『ＫＯＲＶＡ』　ver0.15/98"), ""});
}

// Stops before the address, so callers compare it as a prefix; SSSS:OOOO and CR LF, 11 bytes,
// follow it.
std::string ReportStart(int code, const std::string& module) {
  return "\r\n" + ErrorMessage(code) + "\r\nmodule=" + module + " at address ";
}

// The position of the first hole "%N$s" of `pattern` from `from` on
// that `filled` values leave open, or npos.
static std::size_t OpenHole(std::string_view pattern, std::size_t from, std::size_t filled) {
  for (std::size_t at = pattern.find('%', from); at != std::string_view::npos;
       at = pattern.find('%', at + 1)) {
    // Only one-digit holes count. With `filled` 1, "%1$s %2$s" skips the hole at 0 and gives 5.
    if (at + 3 < pattern.size() && pattern[at + 2] == '$' && pattern[at + 3] == 's' &&
        pattern[at + 1] >= '1' && pattern[at + 1] <= '9' &&
        static_cast<std::size_t>(pattern[at + 1] - '0') > filled) {
      return at;
    }
  }
  return std::string_view::npos;
}

bool Says(std::string_view text, std::string_view pattern,
          std::initializer_list<std::string_view> values) {
  std::size_t from = 0;   // in `text`
  std::size_t begin = 0;  // of the stretch of `pattern`
  for (;;) {
    const std::size_t hole = OpenHole(pattern, begin, values.size());
    // Without an open hole the length is still huge, and substr cuts it at the end of `pattern`.
    const std::string stretch = Sentence(pattern.substr(begin, hole - begin), values);
    // Searching from the end of the previous match keeps the stretches in order. An empty stretch,
    // as after a final hole, matches at once.
    const std::size_t found = text.find(stretch, from);
    if (found == std::string_view::npos) return false;
    from = found + stretch.size();
    if (hole == std::string_view::npos) return true;
    begin = hole + 4;  // past "%N$s"
  }
}

// Holes stay unfilled here, so the result can serve as a pattern for Says.
std::string Spoken(const char* english) { return std::string(ToolTexts().Translate(english)); }

std::string Spoken(const char* english, std::initializer_list<std::string_view> values) {
  return Sentence(ToolTexts().Translate(english), values);
}

std::string SpokenQuote(std::string_view line) { return Spoken("\"%1$s\"", {line}); }

std::string SpokenPair(std::string_view first, std::string_view second) {
  return Spoken("%1$s %2$s", {first, second});
}

std::string SpokenError(int code) { return ErrorLineText(code, ToolTexts()); }

std::string ToolErrorLine(std::string_view file, std::string_view text) {
  std::string line = "korva98: ";
  if (!file.empty()) {
    line += file;
    line += ": ";
  }
  line += text;
  // ToolText gets the whole line, so a file name beyond ASCII is written the same way as the text.
  return ErrorLine(ToolText(line));
}

std::string ToolLines(const std::vector<std::string>& cp932_lines) {
  std::string bytes;
  for (const std::string& line : cp932_lines) bytes += ErrorLine(ToolText(line));
  return bytes;
}

const Catalogue& JapaneseTexts() {
  // Read once, on the first call. Being constructed before `catalogue`, the image is also
  // destroyed after it.
  static const std::string image = [] {
    std::ifstream file(KORVA_JAPANESE_CATALOGUE, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }();
  static const MoCatalogue catalogue(image);
  return catalogue;
}

}  // namespace korva::testing
