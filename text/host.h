// The host the system runs on: files, clock, console and command line.
//
// The rest of the system sees DOS behaviour through this interface: names
// are Shift-JIS (CP932) bytes with "\" or "/" separators, matched without
// regard to ASCII case, and every failure comes back as the DOS error number
// of ground/dos_errors.h (0 for success). The hosts in platform/ map an
// operating system onto that; the in-memory one in tests/ serves the tests.
#ifndef KORVA_TEXT_HOST_H_
#define KORVA_TEXT_HOST_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ground/host_types.h"

namespace korva {

class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to `capacity` bytes; *count is 0 at the end of the file.
  virtual int Read(char* buffer, std::size_t capacity, std::size_t* count) = 0;
  virtual std::int64_t Size() const = 0;
  virtual const FileIdentity& identity() const = 0;
};

class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual int Write(const char* data, std::size_t size) = 0;
  // Makes what was written durable (fsync) and closes the file.
  virtual int Close() = 0;
  virtual const FileIdentity& identity() const = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // The program's parameters joined with single blanks, in CP932. Fails
  // with 64 when a parameter holds a character CP932 cannot hold.
  virtual int CommandArguments(std::string* text) = 0;

  virtual int OpenInput(const std::string& name, std::unique_ptr<InputFile>* file) = 0;
  // Creates the file, or empties one that exists.
  virtual int CreateOutput(const std::string& name, std::unique_ptr<OutputFile>* file) = 0;
  // The identity `name` would open, whether or not the file exists.
  virtual int Identify(const std::string& name, FileIdentity* identity) = 0;
  // Puts the file `from` in the place of `to` in one step, so that `to`
  // names either its old or its new content at every moment. `to` must be
  // an ordinary file that may be deleted (else 75); `from` takes over its
  // permission bits. Both files stay when this fails.
  virtual int ReplaceFile(const std::string& from, const std::string& to) = 0;

  virtual ClockReading Now() = 0;

  // Writes CP932 bytes to standard output.
  virtual void Show(std::string_view bytes) = 0;
  // Writes one line of CP932 text to standard error, for scripts, ended
  // the way the system ends its lines. A terminal gets it as Show would.
  virtual void ShowErrorLine(std::string_view line) = 0;
  // True when neither standard input nor standard output is redirected.
  virtual bool Interactive() = 0;
  // A short pause, typed-ahead keys discarded, then one key press.
  virtual void WaitForKey() = 0;
};

}  // namespace korva

#endif  // KORVA_TEXT_HOST_H_
