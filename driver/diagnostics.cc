#include "driver/diagnostics.h"

#include "config/config_block.h"

namespace korva {
namespace {

constexpr std::string_view kProgram = "korva98: ";

// ブロック
constexpr std::string_view kBlock = "\x83u\x83\x8D\x83" "b\x83N ";
//  がありません
constexpr std::string_view kIsMissing = " \x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// 行目の
constexpr std::string_view kAtLine = "\x8Ds\x96\xDA\x82\xCC ";
// 行目のブロック
constexpr std::string_view kAtLineBlock = "\x8Ds\x96\xDA\x82\xCC\x83u\x83\x8D\x83" "b\x83N ";
// 行目のエントリ
constexpr std::string_view kAtLineEntry = "\x8Ds\x96\xDA\x82\xCC\x83G\x83\x93\x83g\x83\x8A ";
//  がファイルの終わりで切れています
constexpr std::string_view kIsCutOff =
    " \x82\xAA\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x8FI\x82\xED\x82\xE8\x82\xC5\x90\xD8\x82\xEA\x82"
    "\xC4\x82\xA2\x82\xDC\x82\xB7";
//  が最大登録数
constexpr std::string_view kPassesCapacity = " \x82\xAA\x8D\xC5\x91\xE5\x93o\x98^\x90\x94 ";
//  を超えています
constexpr std::string_view kPassesCapacityEnd = " \x82\xF0\x92\xB4\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7";
//  の番号が 00～20 の外です
constexpr std::string_view kEntryNumberOutside =
    " \x82\xCC\x94\xD4\x8D\x86\x82\xAA 00\x81`20 \x82\xCC\x8AO\x82\xC5\x82\xB7";
static_assert(kBoardEntries == 20, "the text above names the entry numbers");
// 不明なオプションです
constexpr std::string_view kUnknownOption =
    "\x95s\x96\xBE\x82\xC8\x83I\x83v\x83V\x83\x87\x83\x93\x82\xC5\x82\xB7";

std::string Line(std::string_view subject, std::string_view text) {
  std::string line(kProgram);
  if (!subject.empty()) {
    line.append(subject);
    line.append(": ");
  }
  line.append(text);
  return line;
}

std::string Reason(const Rejection& rejection, int sign_capacity) {
  std::string at = std::to_string(rejection.line_number);
  const std::string& line = rejection.line;
  using Kind = Rejection::Kind;
  switch (rejection.kind) {
    case Kind::kNoBlock:
      return std::string(kBlock) + line + std::string(kIsMissing);
    case Kind::kBlockCutOff:
      return at + std::string(kAtLineBlock) + line + std::string(kIsCutOff);
    case Kind::kSectionCutOff:
      return at + std::string(kAtLine) + line + std::string(kIsCutOff);
    case Kind::kEntryCutOff:
      return at + std::string(kAtLineEntry) + line + std::string(kIsCutOff);
    case Kind::kSignBeyondCapacity:
      return at + std::string(kAtLine) + line + std::string(kPassesCapacity) +
             std::to_string(sign_capacity) + std::string(kPassesCapacityEnd);
    case Kind::kEntryNumberOutOfRange:
      return at + std::string(kAtLineEntry) + line + std::string(kEntryNumberOutside);
    case Kind::kNone:
      break;
  }
  return "";
}

}  // namespace

std::string FatalErrorLine(const FatalError& error) {
  std::string text = ErrorMessage(error.code());
  if (!error.detail().empty()) {
    text.append(": ");
    text.append(error.detail());
  }
  return Line(error.file(), text);
}

std::string RejectionLine(std::string_view config_file, const Rejection& rejection,
                          int sign_capacity) {
  return Line(config_file, Reason(rejection, sign_capacity));
}

std::string UnknownOptionLine(std::string_view option) { return Line(option, kUnknownOption); }

}  // namespace korva
