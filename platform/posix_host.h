// The host on a POSIX system: files through the system calls, names the
// DOS way (see platform/dos_name.h), text converted between CP932 and the
// locale's character set where they differ.
#ifndef KORVA_PLATFORM_POSIX_HOST_H_
#define KORVA_PLATFORM_POSIX_HOST_H_

#include <string>
#include <vector>

#include "platform/charset.h"
#include "text/host.h"

namespace korva {

class PosixHost final : public Host {
 public:
  // Adopts the user's locale (setlocale) and takes its character set for
  // the arguments, names and a terminal. Construct it once, first thing.
  PosixHost(int argc, const char* const* argv);
  // Takes `codeset` as the locale's character set and leaves the process
  // locale alone, so that tests can run every conversion in one process.
  PosixHost(int argc, const char* const* argv, std::string codeset);

  int CommandArguments(std::string* text) override;
  int OpenInput(const std::string& name, std::unique_ptr<InputFile>* file) override;
  int CreateOutput(const std::string& name, std::unique_ptr<OutputFile>* file) override;
  int Identify(const std::string& name, FileIdentity* identity) override;
  int ReplaceFile(const std::string& from, const std::string& to) override;
  ClockReading Now() override;
  void Show(std::string_view bytes) override;
  void ShowErrorLine(std::string_view line) override;
  bool Interactive() override;
  void WaitForKey() override;

 private:
  void ShowOn(int fd, std::string_view bytes);

  std::vector<std::string> arguments_;  // as the OS gave them
  Charset charset_;
};

}  // namespace korva

#endif  // KORVA_PLATFORM_POSIX_HOST_H_
