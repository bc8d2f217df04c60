#include "check/dry_run_host.h"

#include <memory>
#include <string>
#include <utility>

#include "ground/dos_errors.h"

namespace korva {
namespace {

// The work file of a dry run: its bytes go to the host's standard output
// (through WriteOutput of the dry-run host, which may drop them).
class ShownOutput final : public OutputFile {
 public:
  ShownOutput(Host& host, FileIdentity identity) : host_(host), identity_(std::move(identity)) {}

  int Write(const char* data, std::size_t size) override {
    return host_.WriteOutput(std::string_view(data, size));
  }
  int Close() override { return 0; }
  int Replace(const HeldFile&) override { return 0; }
  const FileIdentity& identity() const override { return identity_; }

 private:
  Host& host_;
  FileIdentity identity_;
};

// The message file of a run that changes nothing: held by nothing, and
// the end of its links asked of the real host when asked, as nothing
// was held in between.
class UnheldFile final : public HeldFile {
 public:
  UnheldFile(Host& real, std::string name, FileIdentity identity)
      : real_(real), name_(std::move(name)), identity_(std::move(identity)) {}
  const FileIdentity& identity() const override { return identity_; }
  int FollowLinks(std::string* target) const override { return real_.FollowLinks(name_, target); }

 private:
  Host& real_;
  std::string name_;
  FileIdentity identity_;
};

// The real host's unlocked input, with the handle of the file it would
// replace.
class UnlockedInput final : public InputFile {
 public:
  UnlockedInput(std::unique_ptr<InputFile> real, std::shared_ptr<HeldFile> held)
      : real_(std::move(real)), held_(std::move(held)) {}
  int Read(char* buffer, std::size_t capacity, std::size_t* count) override {
    return real_->Read(buffer, capacity, count);
  }
  std::int64_t Size() const override { return real_->Size(); }
  const FileIdentity& identity() const override { return real_->identity(); }
  std::shared_ptr<HeldFile> Held() const override { return held_; }

 private:
  std::unique_ptr<InputFile> real_;
  std::shared_ptr<HeldFile> held_;
};

// Writes `text`, lines ended by `line_end`, to standard error line by
// line, each ended the way the host ends its lines: as screen text or as
// text for people.
void ShowLinesOnStandardError(Host& host, std::string_view text, std::string_view line_end,
                              bool screen) {
  while (!text.empty()) {
    // No line end told: the text is one line.
    const std::size_t end = line_end.empty() ? std::string_view::npos : text.find(line_end);
    const std::string_view line = text.substr(0, end);
    if (screen) {
      host.ShowScreenErrorLine(line);
    } else {
      host.ShowErrorLine(line);
    }
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + line_end.size());
  }
}

}  // namespace

int DryRunHost::OpenInput(const std::string& name, InputLock lock,
                          std::unique_ptr<InputFile>* file) {
  if (int code = real_.OpenInput(name, InputLock::kNone, file)) return code;
  if (mode_ == Mode::kShow) {
    if (int code = SameFileError((*file)->identity(), real_.StandardOutputIdentity())) {
      file->reset();
      return code;
    }
  }
  if (lock != InputLock::kReplaced) return 0;
  auto held = std::make_shared<UnheldFile>(real_, name, (*file)->identity());
  *file = std::make_unique<UnlockedInput>(std::move(*file), std::move(held));
  return 0;
}

int DryRunHost::CreateOutput(const std::string& name, const std::shared_ptr<HeldFile>&,
                             std::unique_ptr<OutputFile>* file) {
  // The identity the file would have, so that a work file named like the
  // message file is refused as in a real run.
  FileIdentity identity;
  if (int code = real_.Identify(name, &identity)) return code;
  *file = std::make_unique<ShownOutput>(*this, std::move(identity));
  return 0;
}

// Screen text comes in lines ended by the screen's line end.
int DryRunHost::Show(std::string_view bytes) {
  if (mode_ == Mode::kShow) {
    ShowLinesOnStandardError(real_, bytes, conventions().screen_line_end, true);
  }
  return 0;
}

// Lines of text, the same way.
int DryRunHost::ShowText(std::string_view lines) {
  if (mode_ == Mode::kShow) {
    ShowLinesOnStandardError(real_, lines, conventions().text_line_end, false);
  }
  return 0;
}

int DryRunHost::ShowScreenText(std::string_view lines) {
  if (mode_ == Mode::kShow) {
    ShowLinesOnStandardError(real_, lines, conventions().text_line_end, true);
  }
  return 0;
}

void DryRunHost::ShowErrorLine(std::string_view line) {
  if (mode_ == Mode::kShow) real_.ShowErrorLine(line);
}

void DryRunHost::ShowScreenErrorLine(std::string_view line) {
  if (mode_ == Mode::kShow) real_.ShowScreenErrorLine(line);
}

int DryRunHost::WriteOutput(std::string_view bytes) {
  return mode_ == Mode::kShow ? real_.WriteOutput(bytes) : 0;
}

}  // namespace korva
