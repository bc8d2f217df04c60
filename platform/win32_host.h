// The host on Windows: files, console and clock through the wide Win32
// API. Names are CP932 converted to UTF-16 with code page 932 named
// explicitly, and the system itself finds them ignoring case, with "\" or
// "/" between directories and drive letters as it knows them.
#ifndef KORVA_PLATFORM_WIN32_HOST_H_
#define KORVA_PLATFORM_WIN32_HOST_H_

#include <string>

#include "host/host.h"
#include "platform/win32_calls.h"
#include "text/mo_catalogue.h"

namespace korva {

class Win32Host final : public Host {
 public:
  // The command line is the process's own (GetCommandLineW).
  Win32Host();
  // Takes `command_line` as the process's, program name first, so that
  // tests can run the splitting and conversion; the work file is written
  // through `calls`.
  explicit Win32Host(std::wstring command_line, const Win32Calls& calls = Win32Calls());

  // Japanese for a Japanese interface language, English otherwise; a
  // host made for a test speaks English.
  const Catalogue& Texts() const override { return japanese_ ? catalogue_ : EnglishTexts(); }
  bool HasPosixShell() const override { return false; }
  // The directory entry FindFirstFileExW finds for `name`, the long name
  // as the system keeps it; "" for a name that holds a wildcard, which
  // would find some other file.
  std::string LeafOnDisk(const std::string& name) override;
  [[nodiscard]] int CommandArguments(std::string* text) override;
  [[nodiscard]] int OpenInput(const std::string& name, InputLock lock,
                              std::unique_ptr<InputFile>* file) override;
  [[nodiscard]] int CreateOutput(const std::string& name, const std::shared_ptr<HeldFile>& replaces,
                                 std::unique_ptr<OutputFile>* file) override;
  [[nodiscard]] int Identify(const std::string& name, FileIdentity* identity) override;
  // Windows has links, but they are rare and MoveFileExW replaces a link
  // itself: the name is taken as it is.
  [[nodiscard]] int FollowLinks(const std::string& name, std::string* target) override;
  ClockReading Now() override;
  [[nodiscard]] int Show(std::string_view bytes) override;
  [[nodiscard]] int ShowText(std::string_view lines) override;
  void ShowErrorLine(std::string_view line) override;
  [[nodiscard]] int WriteOutput(std::string_view bytes) override;
  FileIdentity StandardOutputIdentity() override;
  bool Interactive() override;
  void WaitForKey() override;

 private:
  std::wstring command_line_;
  Win32Calls calls_;
  MoCatalogue catalogue_;
  bool japanese_ = false;
};

}  // namespace korva

#endif  // KORVA_PLATFORM_WIN32_HOST_H_
