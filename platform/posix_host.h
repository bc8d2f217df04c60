// The host on a POSIX system: files through the system calls, names the
// DOS way (see platform/dos_name.h), text converted between CP932 and the
// locale's character set where they differ.
#ifndef KORVA_PLATFORM_POSIX_HOST_H_
#define KORVA_PLATFORM_POSIX_HOST_H_

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/charset.h"
#include "platform/posix_calls.h"
#include "platform/posix_files.h"

namespace korva {

class PosixHost final : public Host {
 public:
  // Opens standard input, output and error on /dev/null where they are
  // closed; adopts the user's locale (setlocale) and takes its character
  // set for the arguments, names and a terminal; ignores SIGXFSZ, so that
  // a write past the file-size limit fails like one to a full disk.
  // Construct it once, first thing. The signals of
  // platform/posix_interrupt.h then end the process by themselves, after
  // removing what the run made.
  PosixHost(int argc, const char* const* argv);
  // Takes `codeset` as the locale's character set and leaves the process
  // alone, so that tests can run every conversion in one process; the
  // files are changed through `calls`.
  PosixHost(int argc, const char* const* argv, std::string codeset,
            const PosixCalls& calls = PosixCalls());

  // The process's host reads its texts through gettext; one made for a
  // test speaks English unless given `texts` here (which must outlive it).
  const Catalogue& Texts() const override { return texts_ ? *texts_ : EnglishTexts(); }
  void UseTexts(const Catalogue* texts) { texts_ = texts; }

  // For a run, SIGPIPE is ignored: a write to a reader that has gone
  // fails with EPIPE, and the run goes on to its end and its clean-up.
  // Output only keeps SIGPIPE as the process found it.
  void WillWrite(Writes what) override;
  // The exit status a signal's end falls back to is noted for the handler.
  void SetConventions(const Conventions& conventions) override;
  void SetInterruptLines(std::string_view during, std::string_view after_replace) override;
  [[nodiscard]] int CommandArguments(std::string* text) override;
  [[nodiscard]] int OpenInput(const std::string& name, InputLock lock,
                              std::unique_ptr<InputFile>* file) override;
  [[nodiscard]] int CreateOutput(const std::string& name, const std::shared_ptr<HeldFile>& replaces,
                                 std::unique_ptr<OutputFile>* file) override;
  [[nodiscard]] int Identify(const std::string& name, FileIdentity* identity) override;
  [[nodiscard]] int FollowLinks(const std::string& name, std::string* target) override;
  std::string LeafOnDisk(const std::string& name) override;
  FailureCause TakeFailureCause() override { return reports_->Take(); }
  ClockReading Now() override;
  [[nodiscard]] int Show(std::string_view bytes) override;
  [[nodiscard]] int ShowText(std::string_view lines) override;
  void ShowErrorLine(std::string_view line) override;
  [[nodiscard]] int ShowScreenText(std::string_view lines) override;
  void ShowScreenErrorLine(std::string_view line) override;
  // Data, as Host says; converted only for a terminal that shows UTF-8.
  [[nodiscard]] int WriteOutput(std::string_view bytes) override;
  FileIdentity StandardOutputIdentity() override;
  bool Interactive() override;
  void WaitForKey() override;

 private:
  [[nodiscard]] int ShowOn(int fd, std::string_view bytes);
  // Lines of text for people and tools as the locale has them.
  std::string TextBytes(std::string_view lines);
  // Lines of the screen texts the same way, but kept as they are where
  // TextBytes would escape them.
  std::string ScreenTextBytes(std::string_view lines);
  // The bytes ShowErrorLine writes for `line`.
  std::string ErrorLineBytes(std::string_view line);
  // Lines of text (ended by the text line end) ended as POSIX ends them.
  std::string EndedAsThisSystem(std::string_view lines) const;
  // Where `name` lands: its directory, opened once per run and kept, and
  // the entry in it, looked up ignoring case and, once found, kept too:
  // what a run opens and names is the entry it first found, and no
  // directory is read again for a name found already.
  [[nodiscard]] int Locate(const std::string& name, Place* place);
  // The same, looked up afresh.
  [[nodiscard]] int Find(const std::string& name, Place* place);
  // The directory of the DOS name `parsed`, opened or as kept.
  [[nodiscard]] int DirectoryFor(const DosName& parsed, SharedDirectory* directory);
  std::string FoldedName(const Place& place);

  bool owns_process_ = false;  // signals are this host's to set
  std::unique_ptr<Catalogue> own_texts_;  // the process's, through gettext
  const Catalogue* texts_ = nullptr;
  std::vector<std::string> arguments_;  // as the OS gave them
  Charset charset_;
  PosixCalls calls_;
  // Keyed by the DOS name of the directory as the run gave it.
  std::map<std::string, SharedDirectory> directories_;
  // The entries found, keyed by the DOS name as the run gave it.
  std::map<std::string, Place> places_;
  // Causes and notes of the files, shared with the files opened.
  std::shared_ptr<FileReports> reports_;
  // The interrupt line once the message file is replaced, as written.
  std::string line_after_replace_;
  // A lead byte that ended the data last written to a UTF-8 terminal.
  std::string output_lead_byte_;
};

}  // namespace korva

#endif  // KORVA_PLATFORM_POSIX_HOST_H_
