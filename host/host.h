// The host the system runs on: its files (host/file_system.h), and the
// clock, the console and the command line.
//
// The rest of the system sees DOS behaviour through this interface: text
// is Shift-JIS (CP932) bytes, and every failure comes back as the DOS error
// number of ground/dos_errors.h (0 for success). The hosts in platform/ map
// an operating system onto that; the in-memory one in tests/ serves the
// tests.
#ifndef KORVA_HOST_HOST_H_
#define KORVA_HOST_HOST_H_

#include <string>
#include <string_view>

#include "ground/host_types.h"
#include "host/catalogue.h"
#include "host/conventions.h"
#include "host/file_system.h"

namespace korva {

// What the process may write, as the driver decides it from the options.
enum class Writes {
  kOutputOnly,  // its output and nothing else: --check, --dry-run, --help, --version
  kFiles,       // a run: a dot-lock, a work file and the message file
};

class Host : public FileSystem {
 public:
  // How the program's lines read and end, told by the driver before
  // anything is written; a host keeps them for the lines it writes.
  virtual void SetConventions(const Conventions& conventions) { conventions_ = conventions; }
  const Conventions& conventions() const { return conventions_; }
  // Told once, before anything is written. A process that only writes
  // output may simply end when the reader of standard output has gone, as
  // `cat` does; a run must not end in the middle, leaving its dot-lock and
  // work file behind: its writes to standard output then fail instead, and
  // it goes on. A host where such a write only ever fails ignores this.
  virtual void WillWrite(Writes) {}
  // The line on standard error of a run that a signal ends (CP932, without
  // its line end): `during` until the message file has been replaced,
  // `after_replace` from then on. Told before the files it names are
  // opened; a host where no signal ends a run ignores it.
  virtual void SetInterruptLines(std::string_view /*during*/, std::string_view /*after_replace*/) {}

  // The texts the project added, in the user's language (CP932).
  virtual const Catalogue& Texts() const { return EnglishTexts(); }
  // Whether the user has a POSIX shell to paste a fixing command into;
  // where there is none, texts say what to choose in an editor instead.
  virtual bool HasPosixShell() const { return true; }

  // The last component of the DOS name `name` as it stands on disk: the
  // entry the lookup ignoring case finds ("mail.txt" for MAIL.TXT), in
  // CP932; "" when no entry is found. For naming a file to the user: the
  // run names files by their upper-cased DOS names.
  virtual std::string LeafOnDisk(const std::string& /*name*/) { return {}; }

  // The program's parameters joined with single blanks, in CP932. Fails
  // with 64 when a parameter holds a character CP932 cannot hold.
  [[nodiscard]] virtual int CommandArguments(std::string* text) = 0;

  virtual ClockReading Now() = 0;

  // Writes CP932 bytes of the screen texts to standard output: a terminal
  // gets them in its character set, anything else byte for byte. 0 or the
  // error number.
  [[nodiscard]] virtual int Show(std::string_view bytes) = 0;
  // Writes lines of CP932 text for people and tools to standard output
  // (findings, --help, --version), each ended by "\n": ended the way the
  // system ends its lines and in the user's character set, whether or not
  // standard output is redirected. 0 or the error number.
  [[nodiscard]] virtual int ShowText(std::string_view lines) = 0;
  // Writes one line of CP932 text to standard error, for scripts and
  // people, ended and converted as ShowText does.
  virtual void ShowErrorLine(std::string_view line) = 0;
  // The same for lines of the screen texts (the banner and the usage in
  // --help, a dry run's screen on standard error): they keep their bytes
  // where ShowText would make the line ASCII for a character set that
  // cannot show them. A host that converts alike for both keeps these.
  [[nodiscard]] virtual int ShowScreenText(std::string_view lines) { return ShowText(lines); }
  virtual void ShowScreenErrorLine(std::string_view line) { ShowErrorLine(line); }
  // Writes bytes to standard output exactly as given, never converted for
  // a terminal: data rather than screen text. 0 or the error number.
  [[nodiscard]] virtual int WriteOutput(std::string_view bytes) = 0;
  // The file standard output writes to, told apart by device and inode
  // (its name is not known); `exists` is false when it is no ordinary
  // file: a terminal, a pipe, a device.
  virtual FileIdentity StandardOutputIdentity() = 0;
  // True when standard input and standard output are both the console
  // and this process may read a key from it without being stopped (on a
  // terminal with job control: it is in the foreground).
  virtual bool Interactive() = 0;
  // A short pause, typed-ahead keys discarded, then one key press; returns
  // at the end of the input too (a typed-ahead end-of-input key included).
  virtual void WaitForKey() = 0;

 private:
  Conventions conventions_;
};

}  // namespace korva

#endif  // KORVA_HOST_HOST_H_
