#include "text/fatal_error.h"

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <utility>

#include "text/messages.h"
#include "text/sentence.h"

namespace korva {
namespace msg = messages::fatal;
namespace {

struct ErrorText {
  int code;
  std::string_view text;  // Shift-JIS, for the screen report
  const char* line_id;    // for the standard-error line, translated to `text`
};

constexpr ErrorText kErrorTexts[] = {
    {5, msg::kErrorText5.sjis, N_("Argument out of range(ERR=5)")},
    {9, msg::kErrorText9.sjis, N_("Subscript out of range(ERR=9)")},
    {14, msg::kErrorText14.sjis, N_("Out of string space(ERR=14)")},
    {25, msg::kErrorText25.sjis, N_("Device fault(ERR=25)")},
    {52, msg::kErrorText52.sjis, N_("Bad file name or number(ERR=52)")},
    {53, msg::kErrorText53.sjis, N_("File not found(ERR=53)")},
    {55, msg::kErrorText55.sjis, N_("File already open(ERR=55)")},
    {57, msg::kErrorText57.sjis, N_("Device I/O error(ERR=57)")},
    {58, msg::kErrorText58.sjis, N_("File already exists(ERR=58)")},
    {61, msg::kErrorText61.sjis, N_("Disk full(ERR=61)")},
    {62, msg::kErrorText62.sjis, N_("Input past end of file(ERR=62)")},
    {64, msg::kErrorText64.sjis, N_("Bad file name(ERR=64)")},
    {67, msg::kErrorText67.sjis, N_("Too many files(ERR=67)")},
    {68, msg::kErrorText68.sjis, N_("Device unavailable(ERR=68)")},
    {70, msg::kErrorText70.sjis, N_("File or disk write-protected(ERR=70)")},
    {71, msg::kErrorText71.sjis, N_("Disk not ready(ERR=71)")},
    {72, msg::kErrorText72.sjis, N_("Disk media error(ERR=72)")},
    {75, msg::kErrorText75.sjis, N_("Bad path name(ERR=75)")},
    {76, msg::kErrorText76.sjis, N_("Path not found(ERR=76)")},
};
constexpr const char* kUndefinedErrorLineId = N_("Undefined error(ERR=\?\?)");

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
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

}  // namespace

FatalError::FatalError(int code, CallSite where, std::string file, DetailText detail)
    : code_(code),
      where_(where),
      file_(std::move(file)),
      detail_text_(std::move(detail)) {
  detail_ = Detail(EnglishTexts());
}

std::string FatalError::Detail(const Catalogue& texts) const {
  if (!detail_text_.id) return detail_;
  const std::vector<std::string>& v = detail_text_.values;
  auto at = [&v](std::size_t i) { return i < v.size() ? std::string_view(v[i]) : std::string_view(); };
  return Sentence(texts.Translate(detail_text_.id),
                  {at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8)});
}

void Fail(int code, CallSite where) { throw FatalError(code, where); }

void FailOn(int code, std::string_view file, CallSite where) {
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
  throw FatalError(code, where, std::string(file), std::move(cause.text));
}

void FailOn(int code, std::string_view file, FailureCause cause, const char* fallback,
            CallSite where) {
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

std::string_view ErrorMessageText(int code) {
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.code == code) return entry.text;
  }
  return msg::kUndefinedErrorText.sjis;
}

std::string ErrorMessage(int code) { return std::string(ErrorMessageText(code)); }

const char* ErrorLineId(int code) {
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.code == code) return entry.line_id;
  }
  return kUndefinedErrorLineId;
}

std::string ErrorLineText(int code, const Catalogue& texts) {
  return std::string(texts.Translate(ErrorLineId(code)));
}

std::string ModuleName(const CallSite& where) {
  const std::string_view file = where.file_name();
  std::string name(kMainModule);
  for (const ModuleFile& entry : kModuleFiles) {
    if (IsTreeFile(file, entry.file)) name = entry.module;
  }
  name.resize(8, ' ');
  return name;
}

std::string CallAddress(const CallSite& where) {
  char address[10];
  std::snprintf(address, sizeof address, "%04X:%04X", SegmentOf(BaseName(where.file_name())),
                static_cast<unsigned>(where.line() & 0xFFFF));
  return address;
}

std::string FatalReport(const FatalError& error) {
  return "\r\n" + ErrorMessage(error.code()) + "\r\nmodule=" + ModuleName(error.where()) +
         " at address " + CallAddress(error.where()) + "\r\n";
}

std::string_view KeyPromptText() { return msg::kKeyPrompt.sjis; }

}  // namespace korva
