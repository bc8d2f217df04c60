/*
 * Raises the fatal error and words it for two outputs. The Fail and FailOn overloads all end in
 * throwing a FatalError that carries the number, the call site, the file and a detail. Whoever
 * catches it passes it to FatalReport for the fixed Shift-JIS screen text, or its number to
 * ErrorLineText for the line in a catalogue's language. Both wordings look the number up in one
 * constant table, and the call site is turned into a module name and an address without any stored
 * state.
 */
#include "text/fatal_error.h"

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <utility>

#include "ground/dos_error_table.h"
#include "text/messages.h"
#include "text/sentence.h"

namespace korva {
namespace msg = messages::fatal;
namespace {

// The rows of ground/dos_error_table.h, as the reports read them.
struct ErrorText {
  int code;
  std::string_view text;    // Shift-JIS, "(ERR=n)" included, for the screen report
  const char* explanation;  // the standard-error line's message id, before the mark
  const char* mark;         // "(ERR=n)"
};

// The number is pasted into the name of the message constant, so a row for 53 needs a kErrorText53
// to compile. This expansion ignores `text` and `bytes`.
#define KORVA_ERROR_TEXT(number, constant, explanation, text, bytes) \
  {err::constant, msg::kErrorText##number.sjis, explanation, KORVA_DOS_ERROR_MARK(number)},
constexpr ErrorText kErrorTexts[] = {KORVA_DOS_ERRORS(KORVA_ERROR_TEXT)};
#undef KORVA_ERROR_TEXT

// Kept out of kErrorTexts and returned only when no row matches; its code 0 is never compared.
constexpr ErrorText kUndefinedError{0, msg::kUndefinedErrorText.sjis, N_("Undefined error"),
                                    KORVA_UNDEFINED_ERROR_MARK};

// The result refers to constant storage, so the views and pointers taken from it stay valid for
// the whole run, and the lookup allocates nothing.
const ErrorText& ErrorTextOf(int code) {
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.code == code) return entry;
  }
  return kUndefinedError;
}

// Modules with a name of their own, by the files of the tree that hold
// their code; all other code belongs to the main module.
struct ModuleFile {
  std::string_view file;
  std::string_view module;
};
constexpr ModuleFile kModuleFiles[] = {
    {"driver/s_getpat.cc", "S_GETPAT"},
    {"driver/s_fdev.cc", "S_FDEV"},
    {"text/s_separa.cc", "S_SEPARA"},
    {"text/s_separa_scan.h", "S_SEPARA"},
    {"text/s_separa_sse2.cc", "S_SEPARA"},
    {"text/s_separa_portable.cc", "S_SEPARA"},
    {"text/s_find2.cc", "S_FIND2"},
};

// Whether the compiler's name of a source file, absolute or relative to
// wherever the build ran, is the file `tree_file` of the tree.
bool IsTreeFile(std::string_view path, std::string_view tree_file) {
  if (!path.ends_with(tree_file)) return false;
  // The match must start at a folder boundary: "mytext/s_find2.cc" ends with "text/s_find2.cc" but
  // has 'y' before it, so it is refused. The size test comes first so that the index cannot go
  // below zero.
  return path.size() == tree_file.size() || path[path.size() - tree_file.size() - 1] == '/';
}
constexpr std::string_view kMainModule = "KORVA98";

std::string_view BaseName(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// FNV-1a folded to 16 bits: the same source file gives the same segment in
// every build, wherever the tree is checked out.
std::uint16_t SegmentOf(std::string_view file) {
  std::uint32_t hash = 2166136261u;
  for (char c : file) {
    // Without the cast, a byte above 0x7F would be sign-extended where char is signed, and the
    // segment would differ between platforms.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  // Both halves count: a hash of 0x12345678 gives 0x1234 ^ 0x5678 = 0x444C.
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

}  // namespace

FatalError::FatalError(int code, CallSite where, std::string file, DetailText detail)
    : code_(code),
      where_(where),
      file_(std::move(file)),
      detail_text_(std::move(detail)) {
  // Worded here because detail() returns a reference and so needs a stored string. With a null id
  // this leaves detail_ empty.
  detail_ = Detail(EnglishTexts());
}

std::string FatalError::Detail(const Catalogue& texts) const {
  if (!detail_text_.id) return detail_;
  const std::vector<std::string>& v = detail_text_.values;
  // A hole without a value is filled with "" rather than read past the vector; values after the
  // ninth are not used.
  auto at = [&v](std::size_t i) { return i < v.size() ? std::string_view(v[i]) : std::string_view(); };
  return Sentence(texts.Translate(detail_text_.id),
                  {at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8)});
}

void Fail(int code, CallSite where) { throw FatalError(code, where); }

void FailOn(int code, std::string_view file, CallSite where) {
  // The name is copied, since the text behind the view may be gone once the stack unwinds.
  throw FatalError(code, where, std::string(file));
}

void FailOn(int code, std::string_view file, std::string detail, CallSite where) {
  throw FatalError(code, where, std::string(file), std::move(detail));
}

void FailOn(int code, std::string_view file, DetailText detail, CallSite where) {
  throw FatalError(code, where, std::string(file), std::move(detail));
}

void FailOn(int code, std::string_view file, FailureCause cause, CallSite where) {
  if (!cause.subject.empty()) file = cause.subject;
  // `file` may now view cause.subject; moving only cause.text leaves that view intact.
  throw FatalError(code, where, std::string(file), std::move(cause.text));
}

void FailOn(int code, std::string_view file, FailureCause cause, const char* fallback,
            CallSite where) {
  // This call does not return, so the lines below handle only a cause without text.
  if (!cause.text.empty()) FailOn(code, file, std::move(cause), where);
  if (!cause.subject.empty()) file = cause.subject;
  throw FatalError(code, where, std::string(file), DetailText{fallback, {}});
}

const char* LeftOverWorkFileDetail() {
  return N_("It was not made by this run, so it was left as it is: compare it with the message "
            "file to see whether it is needed.");
}

const char* ReplacedNotDurableDetail() {
  return N_("The message file was replaced, but the directory could not be made to keep the "
            "change.");
}

std::string_view ErrorMessageText(int code) { return ErrorTextOf(code).text; }

std::string ErrorMessage(int code) { return std::string(ErrorMessageText(code)); }

const char* ErrorExplanationId(int code) { return ErrorTextOf(code).explanation; }

const char* ErrorCodeMark(int code) { return ErrorTextOf(code).mark; }

std::string ErrorLineText(int code, const Catalogue& texts) {
  std::string line(texts.Translate(ErrorExplanationId(code)));
  line += ErrorCodeMark(code);
  return line;
}

std::string ModuleName(const CallSite& where) {
  const std::string_view file = where.file_name();
  std::string name(kMainModule);
  for (const ModuleFile& entry : kModuleFiles) {
    if (IsTreeFile(file, entry.file)) name = entry.module;
  }
  // Pads or cuts to exactly 8 bytes: "S_FDEV" gets two blanks.
  name.resize(8, ' ');
  return name;
}

std::string CallAddress(const CallSite& where) {
  char address[10];
  std::snprintf(address, sizeof address, "%04X:%04X", SegmentOf(BaseName(where.file_name())),
                static_cast<unsigned>(where.line() & 0xFFFF));
  return address;
}

std::string FatalReport(const FatalError& error, std::string_view line_end) {
  // The file, detail and advice of the error are left out of this report.
  std::string report(line_end);
  report += ErrorMessageText(error.code());
  report += line_end;
  report += "module=" + ModuleName(error.where()) + " at address " + CallAddress(error.where());
  report += line_end;
  return report;
}

std::string_view KeyPromptText() { return msg::kKeyPrompt.sjis; }

}  // namespace korva
