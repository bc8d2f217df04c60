/*
 * Turns failures and rejected blocks into lines of text and returns them; showing them is left to
 * the caller. Wording comes from the catalogue passed in, Sentence fills the placeholders, and
 * ProgramLine puts the name concerned in front. No state is kept between calls.
 */
#include "driver/diagnostics.h"

#include "config/config_block.h"
#include "driver/outcome.h"
#include "text/sentence.h"

namespace korva {
namespace {

// The range stands as plain text in the sentence and its translations, so a changed kBoardEntries
// stops the build until they are reworded.
static_assert(kBoardEntries == 20, "the entry numbers' sentence names 00 to 20");

std::string Reason(const Rejection& rejection, int sign_capacity, const Catalogue& texts) {
  const std::string at = std::to_string(rejection.line_number);
  const std::string& line = rejection.line;
  using Kind = Rejection::Kind;
  switch (rejection.kind) {
    case Kind::kNoBlock:
      return Sentence(texts.Translate("There is no block %1$s."), {line});
    case Kind::kBlockCutOff:
      return Sentence(texts.Translate("The block %2$s at line %1$s is cut off by the end of the file."),
                      {at, line});
    case Kind::kSectionCutOff:
      return Sentence(texts.Translate("The section %2$s at line %1$s is cut off by the end of the file."),
                      {at, line});
    case Kind::kEntryCutOff:
      return Sentence(texts.Translate("The entry %2$s at line %1$s is cut off by the end of the file."),
                      {at, line});
    case Kind::kSignBeyondCapacity:
      return Sentence(texts.Translate("The section %2$s at line %1$s is beyond the highest signature "
                                      "number, %3$s."),
                      {at, line, std::to_string(sign_capacity)});
    case Kind::kEntryNumberOutOfRange:
      return Sentence(texts.Translate("The number of the entry %2$s at line %1$s is outside 00 to 20."),
                      {at, line});
    // No rejection gives an empty reason.
    case Kind::kNone:
      break;
  }
  return "";
}

}  // namespace

std::string FatalErrorLine(const FatalError& error, const Catalogue& texts) {
  return FatalErrorLine(error, error.file(), texts);
}

std::string FatalErrorLine(const FatalError& error, std::string_view file, const Catalogue& texts) {
  std::string text = ErrorLineText(error.code(), texts);
  const std::string detail = error.Detail(texts);
  if (!detail.empty()) {
    text.append(": ");
    text.append(detail);
  }
  // Joined last, so that the advice follows the detail instead of splitting it from its error.
  if (!error.advice().empty()) text = TwoSentences(texts, text, error.advice());
  return ProgramLine(file, text);
}

std::string RejectionLine(std::string_view config_file, const Rejection& rejection,
                          int sign_capacity, const Catalogue& texts) {
  return ProgramLine(config_file, Reason(rejection, sign_capacity, texts));
}

std::string UnknownOptionLine(std::string_view option, const Catalogue& texts) {
  return ProgramLine(option, texts.Translate("Unknown option."));
}

}  // namespace korva
