/*
 * Builds the error lines as Shift-JIS strings and writes nothing itself; the driver hands the
 * results to the host. Each public function pairs a subject, a file or an option, with a text, and
 * Line puts both behind the program prefix. For a rejected block, Reason first turns the Rejection
 * into its sentence.
 */
#include "driver/diagnostics.h"

#include "config/config_block.h"
#include "text/messages.h"

namespace korva {
namespace msg = messages::rejection;
namespace {

constexpr std::string_view kProgram = "korva98: ";

// The bounds 00 to 20 are fixed text inside that message, so a changed kBoardEntries must stop the
// build until the message follows.
static_assert(kBoardEntries == 20, "msg::kEntryNumberOutside names the entry numbers");

std::string Line(std::string_view subject, std::string_view text) {
  std::string line(kProgram);
  // An empty subject drops its ": " too, leaving "korva98: " and the text.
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
    // The one sentence without a line number: a block that is missing has no line to point at.
    case Kind::kNoBlock:
      return std::string(msg::kBlock.sjis) + line + std::string(msg::kIsMissing.sjis);
    case Kind::kBlockCutOff:
      return at + std::string(msg::kAtLineBlock.sjis) + line + std::string(msg::kIsCutOff.sjis);
    case Kind::kSectionCutOff:
      return at + std::string(msg::kAtLine.sjis) + line + std::string(msg::kIsCutOff.sjis);
    case Kind::kEntryCutOff:
      return at + std::string(msg::kAtLineEntry.sjis) + line + std::string(msg::kIsCutOff.sjis);
    case Kind::kSignBeyondCapacity:
      return at + std::string(msg::kAtLine.sjis) + line + std::string(msg::kPassesCapacity.sjis) +
             std::to_string(sign_capacity) + std::string(msg::kPassesCapacityEnd.sjis);
    case Kind::kEntryNumberOutOfRange:
      return at + std::string(msg::kAtLineEntry.sjis) + line +
             std::string(msg::kEntryNumberOutside.sjis);
    // No rejection gives an empty reason, so RejectionLine would end after the file name's ": ".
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

std::string UnknownOptionLine(std::string_view option) {
  return Line(option, msg::kUnknownOption.sjis);
}

}  // namespace korva
