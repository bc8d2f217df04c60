// A host for runs that change nothing (--dry-run, --check): it passes
// reading, names, the clock and the command line to the real host, and
// keeps every change and every lock away from the disk. Its inputs are
// read without a lock. The work file it "creates" is never made, held or
// locked: its bytes go to standard output, or nowhere, and its replacing
// the message file does nothing (nor checks anything); the message file it
// would replace is held by nothing. The screen text
// goes to standard error, or nowhere, and no key is waited for. The run's
// own code is the same as in a real run.
#ifndef KORVA_CHECK_DRY_RUN_HOST_H_
#define KORVA_CHECK_DRY_RUN_HOST_H_

#include "host/host.h"

namespace korva {

class DryRunHost final : public Host {
 public:
  enum class Mode {
    kShow,    // work file to standard output, screen text to standard error
    kSilent,  // both dropped
  };

  // Speaks as `real` does (Host::conventions).
  DryRunHost(Host& real, Mode mode) : real_(real), mode_(mode) {
    SetConventions(real.conventions());
  }

  int CommandArguments(std::string* text) override { return real_.CommandArguments(text); }
  // Never locked: a run that changes nothing has no writer to keep out,
  // and should not make one wait either. Shown, the work file's bytes go
  // to standard output: an input that is that very file would be written
  // while it is read, and read again as it grows, so it gives 55.
  int OpenInput(const std::string& name, InputLock, std::unique_ptr<InputFile>* file) override;
  int CreateOutput(const std::string& name, const std::shared_ptr<HeldFile>& replaces,
                   std::unique_ptr<OutputFile>* file) override;
  int Identify(const std::string& name, FileIdentity* identity) override {
    return real_.Identify(name, identity);
  }
  int FollowLinks(const std::string& name, std::string* target) override {
    return real_.FollowLinks(name, target);
  }
  std::string LeafOnDisk(const std::string& name) override { return real_.LeafOnDisk(name); }
  ClockReading Now() override { return real_.Now(); }
  int Show(std::string_view bytes) override;
  int ShowText(std::string_view lines) override;
  void ShowErrorLine(std::string_view line) override;
  int ShowScreenText(std::string_view lines) override;
  void ShowScreenErrorLine(std::string_view line) override;
  int WriteOutput(std::string_view bytes) override;
  FileIdentity StandardOutputIdentity() override { return real_.StandardOutputIdentity(); }
  // The user's language and shell are the real host's: --check words its
  // findings and fix commands for them.
  const Catalogue& Texts() const override { return real_.Texts(); }
  bool HasPosixShell() const override { return real_.HasPosixShell(); }
  bool Interactive() override { return false; }
  void WaitForKey() override {}

 private:
  Host& real_;
  Mode mode_;
};

}  // namespace korva

#endif  // KORVA_CHECK_DRY_RUN_HOST_H_
