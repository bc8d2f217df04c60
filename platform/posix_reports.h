// What the POSIX files tell besides an error number: the cause of a
// failure, for the standard-error line the run ends with, and notes about
// what they found and did on the way (a killed run's files removed, a
// dot-lock that could not be removed), shown at once.
#ifndef KORVA_PLATFORM_POSIX_REPORTS_H_
#define KORVA_PLATFORM_POSIX_REPORTS_H_

#include <functional>
#include <string>
#include <utility>

#include "ground/host_types.h"
#include "host/catalogue.h"

namespace korva {

class FileReports {
 public:
  // `show_note` writes one line of CP932 text to standard error;
  // `cp932_name` gives a host name (a path, a lock's name) as it goes into
  // such a line, and names pass as they are without it; `texts` gives the
  // catalogue the sentences are looked up in (English without it).
  explicit FileReports(std::function<void(const std::string&)> show_note,
                       std::function<std::string(const std::string&)> cp932_name = {},
                       std::function<const Catalogue&()> texts = {})
      : show_note_(std::move(show_note)),
        cp932_name_(std::move(cp932_name)),
        texts_(std::move(texts)) {}

  // The sentence `english` in the user's language (host/catalogue.h).
  std::string_view Translate(const char* english) const {
    return (texts_ ? texts_() : EnglishTexts()).Translate(english);
  }

  // Returns `code`, with `text` (a sentence about `subject`, when that is
  // not the file the call was given) as its cause.
  int Fail(int code, std::string text, std::string subject = {}) {
    cause_ = FailureCause{std::move(subject), std::move(text)};
    return code;
  }
  FailureCause Take() { return std::exchange(cause_, FailureCause{}); }

  void Note(const std::string& text) const {
    if (show_note_) show_note_(text);
  }

  // `host_name` for a sentence or a subject, in CP932.
  std::string Name(const std::string& host_name) const {
    return cp932_name_ ? cp932_name_(host_name) : host_name;
  }

 private:
  std::function<void(const std::string&)> show_note_;
  std::function<std::string(const std::string&)> cp932_name_;
  std::function<const Catalogue&()> texts_;
  FailureCause cause_;
};

}  // namespace korva

#endif  // KORVA_PLATFORM_POSIX_REPORTS_H_
