#include "text/fatal_error.h"

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <utility>

#include "text/messages.h"

namespace korva {
namespace msg = messages::fatal;
namespace {

struct ErrorText {
  int code;
  std::string_view text;  // Shift-JIS
};

constexpr ErrorText kErrorTexts[] = {
    {5, msg::kErrorText5.sjis},   {9, msg::kErrorText9.sjis},   {14, msg::kErrorText14.sjis},
    {25, msg::kErrorText25.sjis}, {52, msg::kErrorText52.sjis}, {53, msg::kErrorText53.sjis},
    {55, msg::kErrorText55.sjis}, {57, msg::kErrorText57.sjis}, {58, msg::kErrorText58.sjis},
    {61, msg::kErrorText61.sjis}, {62, msg::kErrorText62.sjis}, {64, msg::kErrorText64.sjis},
    {67, msg::kErrorText67.sjis}, {68, msg::kErrorText68.sjis}, {70, msg::kErrorText70.sjis},
    {71, msg::kErrorText71.sjis}, {72, msg::kErrorText72.sjis}, {75, msg::kErrorText75.sjis},
    {76, msg::kErrorText76.sjis},
};

// Modules with a name of their own; all other code belongs to the main module.
struct ModuleFile {
  std::string_view file;
  std::string_view module;
};
constexpr ModuleFile kModuleFiles[] = {
    {"s_getpat.cc", "S_GETPAT"},
    {"s_fdev.cc", "S_FDEV"},
    {"s_separa.cc", "S_SEPARA"},
    {"s_find2.cc", "S_FIND2"},
};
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

void Fail(int code, CallSite where) { throw FatalError(code, where); }

void FailOn(int code, std::string_view file, CallSite where) {
  throw FatalError(code, where, std::string(file));
}

void FailOn(int code, std::string_view file, std::string detail, CallSite where) {
  throw FatalError(code, where, std::string(file), std::move(detail));
}

void FailOn(int code, std::string_view file, FailureCause cause, CallSite where) {
  if (!cause.subject.empty()) file = cause.subject;
  throw FatalError(code, where, std::string(file), std::move(cause.text));
}

std::string_view LeftOverWorkFileDetail() { return msg::kLeftOverWorkFileDetail.sjis; }

std::string_view ReplacedNotDurableDetail() { return msg::kReplacedNotDurableDetail.sjis; }

std::string_view ErrorMessageText(int code) {
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.code == code) return entry.text;
  }
  return msg::kUndefinedErrorText.sjis;
}

std::string ErrorMessage(int code) { return std::string(ErrorMessageText(code)); }

std::string ModuleName(const CallSite& where) {
  std::string_view file = BaseName(where.file_name());
  std::string name(kMainModule);
  for (const ModuleFile& entry : kModuleFiles) {
    if (entry.file == file) name = entry.module;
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
