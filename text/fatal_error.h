// The fatal error: raised where an operation fails, reported once at the
// top of the run.
#ifndef KORVA_TEXT_FATAL_ERROR_H_
#define KORVA_TEXT_FATAL_ERROR_H_

#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ground/dos_errors.h"  // the numbers Fail takes
#include "ground/host_types.h"
#include "host/catalogue.h"
#include "text/call_site.h"

namespace korva {

// A detail worded when the line is, in the user's language: a catalogue
// message id (one sentence with holes) and the values of its holes, in
// Shift-JIS.
struct DetailText {
  const char* id = nullptr;
  std::vector<std::string> values;
};

class FatalError : public std::exception {
 public:
  FatalError(int code, CallSite where, std::string file = {}, std::string detail = {})
      : code_(code), where_(where), file_(std::move(file)), detail_(std::move(detail)) {}
  FatalError(int code, CallSite where, std::string file, DetailText detail);

  int code() const { return code_; }
  const CallSite& where() const { return where_; }
  // The name of the file the failing operation worked on, "" when none.
  const std::string& file() const { return file_; }
  // What exactly was met, in Shift-JIS, for the standard-error line (the
  // screen report keeps its fixed form); "" when the message says it all.
  // A detail given as a DetailText stands here in English.
  const std::string& detail() const { return detail_; }
  // The same in the language of `texts`.
  std::string Detail(const Catalogue& texts) const;
  // What to do about it, already worded (a command to run, say): it comes
  // last on the line, after the error number, so that it can be copied
  // whole. "" when there is none.
  const std::string& advice() const { return advice_; }
  FatalError WithAdvice(std::string advice) const {
    FatalError advised = *this;
    advised.advice_ = std::move(advice);
    return advised;
  }
  const char* what() const noexcept override { return "korva98 fatal error"; }

 private:
  int code_;
  CallSite where_;
  std::string file_;
  std::string detail_;
  DetailText detail_text_;  // id null: detail_ is the detail
  std::string advice_;
};

[[noreturn]] void Fail(int code, CallSite where = CallSite::current());
// The same, for an operation on the file `file`.
[[noreturn]] void FailOn(int code, std::string_view file, CallSite where = CallSite::current());
// The same, with a detail for the standard-error line.
[[noreturn]] void FailOn(int code, std::string_view file, std::string detail,
                         CallSite where = CallSite::current());
// The same, with a detail worded in the user's language.
[[noreturn]] void FailOn(int code, std::string_view file, DetailText detail,
                         CallSite where = CallSite::current());
// The same, with the cause a host gave: its subject, when it has one,
// takes the place of `file`.
[[noreturn]] void FailOn(int code, std::string_view file, FailureCause cause,
                         CallSite where = CallSite::current());
// The same, with `fallback` (a message id) as the detail when the host
// gave no text.
[[noreturn]] void FailOn(int code, std::string_view file, FailureCause cause, const char* fallback,
                         CallSite where = CallSite::current());

// The message text of an error number, in Shift-JIS, as the screen
// report shows it.
std::string ErrorMessage(int code);
// The same without allocating, for when memory has run out.
std::string_view ErrorMessageText(int code);
// The message id of an error number's explanation on the standard-error
// line, in English, without "(ERR=n)": "File not found" for 53. Its
// Japanese translation is the screen's text.
const char* ErrorExplanationId(int code);
// "(ERR=53)" for 53, "(ERR=??)" for a number with no text.
const char* ErrorCodeMark(int code);
// The explanation in the language of `texts` and the mark: "File not
// found(ERR=53)" in English.
std::string ErrorLineText(int code, const Catalogue& texts);

// The module whose code holds the call site, padded to 8 characters.
std::string ModuleName(const CallSite& where);

// A stable identification of the call site in the form SSSS:OOOO.
std::string CallAddress(const CallSite& where);

// The report lines, each line end `line_end` (the screen's, CR LF): a
// line end, the message, a line end, "module=... at address ...", a line
// end.
std::string FatalReport(const FatalError& error, std::string_view line_end);

// Details for the standard-error line, as message ids: an existing work
// file no run holds (58), and a failure after the message file was
// replaced, when only making that durable failed.
const char* LeftOverWorkFileDetail();
const char* ReplacedNotDurableDetail();

// The prompt shown before waiting for a key, with its leading CR LF.
std::string_view KeyPromptText();

}  // namespace korva

#endif  // KORVA_TEXT_FATAL_ERROR_H_
