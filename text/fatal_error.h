// The fatal error: raised where an operation fails, reported once at the
// top of the run.
#ifndef KORVA_TEXT_FATAL_ERROR_H_
#define KORVA_TEXT_FATAL_ERROR_H_

#include <exception>
#include "text/call_site.h"
#include <string>
#include <string_view>

namespace korva {

// Error numbers of the failures this system can meet.
namespace err {
inline constexpr int kIllegalArgument = 5;
inline constexpr int kSubscriptOutOfRange = 9;
inline constexpr int kOutOfStringSpace = 14;
inline constexpr int kDeviceFault = 25;
inline constexpr int kBadFileName = 52;  // empty name or bad channel
inline constexpr int kFileNotFound = 53;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIo = 57;
inline constexpr int kFileExists = 58;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kMalformedName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kWriteProtected = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathAccess = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace err

class FatalError : public std::exception {
 public:
  FatalError(int code, CallSite where) : code_(code), where_(where) {}

  int code() const { return code_; }
  const CallSite& where() const { return where_; }
  const char* what() const noexcept override { return "korva98 fatal error"; }

 private:
  int code_;
  CallSite where_;
};

[[noreturn]] void Fail(int code, CallSite where = CallSite::current());

// The message text of an error number, in Shift-JIS.
std::string ErrorMessage(int code);

// The module whose code holds the call site, padded to 8 characters.
std::string ModuleName(const CallSite& where);

// A stable identification of the call site in the form SSSS:OOOO.
std::string CallAddress(const CallSite& where);

// The report lines: CR LF, message, CR LF, "module=... at address ...", CR LF.
std::string FatalReport(const FatalError& error);

// The prompt shown before waiting for a key, with its leading CR LF.
std::string_view KeyPromptText();

}  // namespace korva

#endif  // KORVA_TEXT_FATAL_ERROR_H_
