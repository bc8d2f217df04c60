// A host held in memory, for driving the system in tests and fuzz targets.
//
// Names are matched ignoring ASCII case, as on DOS; there are no
// directories, so a name is just a key.
#ifndef KORVA_TESTS_MEMORY_HOST_H_
#define KORVA_TESTS_MEMORY_HOST_H_

#include <map>
#include <string>

#include "text/host.h"

namespace korva {

class MemoryHost final : public Host {
 public:
  struct File {
    std::string name;  // as first created
    std::string bytes;
    bool read_only = false;
  };

  // Everything a test sets up or inspects.
  std::string arguments;
  ClockReading clock;
  std::string shown;
  std::string errors;  // standard error: lines ended with LF
  bool interactive = false;
  int keys_waited = 0;
  // When set, a write that would bring an output file past this many bytes
  // fails with `write_failure`.
  std::size_t write_limit = std::string::npos;
  int write_failure = 61;

  void Put(const std::string& name, std::string bytes);
  bool Has(const std::string& name) const;
  // The bytes of `name`; empty when it does not exist.
  std::string Bytes(const std::string& name) const;
  File* Find(const std::string& name);

  int CommandArguments(std::string* text) override;
  int OpenInput(const std::string& name, std::unique_ptr<InputFile>* file) override;
  int CreateOutput(const std::string& name, std::unique_ptr<OutputFile>* file) override;
  int Identify(const std::string& name, FileIdentity* identity) override;
  int ReplaceFile(const std::string& from, const std::string& to) override;
  ClockReading Now() override { return clock; }
  void Show(std::string_view bytes) override { shown.append(bytes); }
  void ShowErrorLine(std::string_view line) override {
    errors.append(line);
    errors.push_back('\n');
  }
  bool Interactive() override { return interactive; }
  void WaitForKey() override { ++keys_waited; }

 private:
  std::map<std::string, File> files_;  // keyed by the ASCII upper-cased name
};

}  // namespace korva

#endif  // KORVA_TESTS_MEMORY_HOST_H_
