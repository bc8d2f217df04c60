#include "text/fatal_error.h"

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <utility>

namespace korva {
namespace {

struct ErrorText {
  int code;
  const char* text;  // Shift-JIS
};

constexpr ErrorText kErrorTexts[] = {
    // 引数が許される範囲ではありません(ERR=5)
    {5, "\x88\xF8\x90\x94\x82\xAA\x8B\x96\x82\xB3\x82\xEA\x82\xE9\x94\xCD\x88\xCD\x82\xC5\x82\xCD"
        "\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1(ERR=5)"},
    // 配列の添字が許される範囲にありません(ERR=9)
    {9, "\x94z\x97\xF1\x82\xCC\x93Y\x8E\x9A\x82\xAA\x8B\x96\x82\xB3\x82\xEA\x82\xE9\x94\xCD\x88\xCD"
        "\x82\xC9\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1(ERR=9)"},
    // 文字領域が足りません(ERR=14)
    {14, "\x95\xB6\x8E\x9A\x97\xCC\x88\xE6\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1(ERR=14)"},
    // デバイスが異常です(ERR=25)
    {25, "\x83" "f\x83o\x83" "C\x83X\x82\xAA\x88\xD9\x8F\xED\x82\xC5\x82\xB7(ERR=25)"},
    // ファイル名･ファイル番号が不適切です(ERR=52)
    {52, "\x83t\x83@\x83" "C\x83\x8B\x96\xBC\xA5\x83t\x83@\x83" "C\x83\x8B\x94\xD4\x8D\x86\x82\xAA"
         "\x95s\x93K\x90\xD8\x82\xC5\x82\xB7(ERR=52)"},
    // ファイルが見つかりません(ERR=53)
    {53, "\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1"
         "(ERR=53)"},
    // 既に OPEN されています(ERR=55)
    {55, "\x8A\xF9\x82\xC9 OPEN \x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7(ERR=55)"},
    // I/O デバイス に異常があります(ERR=57)
    {57, "I/O \x83" "f\x83o\x83" "C\x83X \x82\xC9\x88\xD9\x8F\xED\x82\xAA\x82\xA0\x82\xE8\x82\xDC"
         "\x82\xB7(ERR=57)"},
    // 既にファイルが存在します(ERR=58)
    {58, "\x8A\xF9\x82\xC9\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB7"
         "(ERR=58)"},
    // ディスクに書き込むスペースがありません(ERR=61)
    {61, "\x83" "f\x83" "B\x83X\x83N\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDE\x83X\x83y\x81[\x83X"
         "\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1(ERR=61)"},
    // ファイルの終わりに達しました(ERR=62)
    {62, "\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x8FI\x82\xED\x82\xE8\x82\xC9\x92" "B\x82\xB5\x82\xDC"
         "\x82\xB5\x82\xBD(ERR=62)"},
    // ファイル名が不適切です(ERR=64)
    {64, "\x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xAA\x95s\x93K\x90\xD8\x82\xC5\x82\xB7(ERR=64)"},
    // ファイルが多すぎます(ERR=67)
    {67, "\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x91\xBD\x82\xB7\x82\xAC\x82\xDC\x82\xB7(ERR=67)"},
    // デバイスが準備されていません(ERR=68)
    {68, "\x83" "f\x83o\x83" "C\x83X\x82\xAA\x8F\x80\x94\xF5\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC"
         "\x82\xB9\x82\xF1(ERR=68)"},
    // ファイル･ディスクが書き込み禁止です(ERR=70)
    {70, "\x83t\x83@\x83" "C\x83\x8B\xA5\x83" "f\x83" "B\x83X\x83N\x82\xAA\x8F\x91\x82\xAB\x8D\x9E"
         "\x82\xDD\x8B\xD6\x8E~\x82\xC5\x82\xB7(ERR=70)"},
    // ディスクが準備されていません(ERR=71)
    {71, "\x83" "f\x83" "B\x83X\x83N\x82\xAA\x8F\x80\x94\xF5\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC"
         "\x82\xB9\x82\xF1(ERR=71)"},
    // ディスクが異常です(ERR=72)
    {72, "\x83" "f\x83" "B\x83X\x83N\x82\xAA\x88\xD9\x8F\xED\x82\xC5\x82\xB7(ERR=72)"},
    // パス名が不適切です(ERR=75)
    {75, "\x83p\x83X\x96\xBC\x82\xAA\x95s\x93K\x90\xD8\x82\xC5\x82\xB7(ERR=75)"},
    // パス名が見つかりません(ERR=76)
    {76, "\x83p\x83X\x96\xBC\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1(ERR=76)"},
};

// 未定義のエラーが発生しました(ERR=??)
constexpr const char* kUndefinedErrorText =
    "\x96\xA2\x92\xE8\x8B`\x82\xCC\x83G\x83\x89\x81[\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82\xDC\x82\xB5"
    "\x82\xBD(ERR=?\?)";

// CR LF, 何かキーを押してください
constexpr std::string_view kKeyPrompt =
    "\r\n\x89\xBD\x82\xA9\x83L\x81[\x82\xF0\x89\x9F\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";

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

std::string_view LeftOverWorkFileDetail() {
  // 中断された実行が残したものなら削除してください
  return "\x92\x86\x92\x66\x82\xB3\x82\xEA\x82\xBD\x8E\xC0\x8Ds\x82\xAA\x8E\x63\x82\xB5\x82\xBD"
         "\x82\xE0\x82\xCC\x82\xC8\x82\xE7\x8D\xED\x8F\x9C\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";
}

std::string_view ReplacedNotDurableDetail() {
  // メッセージファイルは置き換えましたが、ディレクトリへの記録を確定できませんでした
  return "\x83\x81\x83\x62\x83Z\x81\x5B\x83W\x83t\x83\x40\x83\x43\x83\x8B\x82\xCD\x92u\x82\xAB\x8A\xB7"
         "\x82\xA6\x82\xDC\x82\xB5\x82\xBD\x82\xAA\x81\x41\x83\x66\x83\x42\x83\x8C\x83N\x83g\x83\x8A\x82\xD6"
         "\x82\xCC\x8BL\x98\x5E\x82\xF0\x8Am\x92\xE8\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5"
         "\x82\xBD";
}

std::string_view ErrorMessageText(int code) {
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.code == code) return entry.text;
  }
  return kUndefinedErrorText;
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

std::string_view KeyPromptText() { return kKeyPrompt; }

}  // namespace korva
