// A host held in memory, for driving the system in tests and fuzz targets.
//
// Names are matched ignoring ASCII case, as on DOS; there are no
// directories and no links, so a name is just a key. Files have an inode
// and a version, which every change bumps, so that the checks before a
// replace behave as on a real host.
#ifndef KORVA_TESTS_MEMORY_HOST_H_
#define KORVA_TESTS_MEMORY_HOST_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/host.h"

namespace korva {

class MemoryHost final : public Host {
 public:
  struct File {
    std::string name;  // as first created
    std::string bytes;
    bool read_only = false;
    // Locked for writing by another program: opening it under a lock, or
    // as an output file, gives 70; an unlocked read goes ahead.
    bool locked = false;
    std::uint64_t inode = 0;
    std::int64_t version = 0;
  };

  // Everything a test sets up or inspects.
  std::string arguments;
  ClockReading clock;
  std::string shown;   // standard output: Show and WriteOutput
  std::string errors;  // standard error: lines ended with LF
  int output_failure = 0;  // what WriteOutput returns
  int show_failure = 0;    // what Show and ShowText return
  // When set, the file standard output is redirected to (only its
  // identity: what is written still goes to `shown`).
  std::string output_file;
  bool interactive = false;
  int keys_waited = 0;
  // How many output files a run still held when it waited for a key.
  std::size_t outputs_held_at_key_wait = 0;
  // When set, a write that would bring an output file past this many bytes
  // fails with `write_failure`.
  std::size_t write_limit = std::string::npos;
  int write_failure = 61;
  // The size of every Write to an output file, in order.
  std::vector<std::size_t> write_sizes;
  // The bytes of the output file closed last, as they were when closed.
  std::string last_closed_output;
  // How many times an output file has replaced another.
  int replacements = 0;
  // Every input opened, with the lock asked for, in order (failed opens too).
  struct InputOpened {
    std::string name;
    InputLock lock;
  };
  std::vector<InputOpened> inputs_opened;
  // What the driver said the process would write, each time it said it.
  std::vector<Writes> writes_told;
  // The interrupt lines the driver told, each pair as it was told, with
  // the inputs opened by then.
  struct InterruptLines {
    std::string during;
    std::string after_replace;
    std::size_t inputs_opened;
  };
  std::vector<InterruptLines> interrupt_lines_told;
  // When set, opening the input numbered so (from 1, as inputs_opened
  // counts them) throws std::bad_alloc, as memory running out there would.
  std::size_t bad_alloc_at_input = 0;
  // Every question the run asked about a name, in order: the call
  // ("OpenInput", "CreateOutput", "Identify", "FollowLinks", "LeafOnDisk")
  // and the name, as "Identify MAIL.TXT". The host's own looks (a
  // replace's checks, standard output's identity) are not counted.
  std::vector<std::string> lookups;

  // Creates `name` anew (a new inode) with `bytes`.
  void Put(const std::string& name, std::string bytes);
  // Adds `bytes` to the end of `name`, as another program would.
  void Append(const std::string& name, const std::string& bytes);
  bool Has(const std::string& name) const;
  // The bytes of `name`; empty when it does not exist.
  std::string Bytes(const std::string& name) const;
  // What was written to the output file `name`: its bytes, or those it
  // held when a run that did not replace with it removed it.
  std::string Written(const std::string& name) const;
  File* Find(const std::string& name);

  void WillWrite(Writes what) override { writes_told.push_back(what); }
  void SetInterruptLines(std::string_view during, std::string_view after_replace) override {
    interrupt_lines_told.push_back(
        {std::string(during), std::string(after_replace), inputs_opened.size()});
  }
  // English unless given a catalogue (which must outlive the host).
  const Catalogue& Texts() const override { return texts_ ? *texts_ : EnglishTexts(); }
  void UseTexts(const Catalogue* texts) { texts_ = texts; }
  [[nodiscard]] int CommandArguments(std::string* text) override;
  [[nodiscard]] int OpenInput(const std::string& name, InputLock lock,
                              std::unique_ptr<InputFile>* file) override;
  [[nodiscard]] int CreateOutput(const std::string& name, const std::shared_ptr<HeldFile>& replaces,
                                 std::unique_ptr<OutputFile>* file) override;
  [[nodiscard]] int Identify(const std::string& name, FileIdentity* identity) override;
  [[nodiscard]] int FollowLinks(const std::string& name, std::string* target) override;
  // The name a file was first created by, from its last separator on.
  std::string LeafOnDisk(const std::string& name) override;
  ClockReading Now() override { return clock; }
  [[nodiscard]] int Show(std::string_view bytes) override {
    shown.append(bytes);
    return show_failure;
  }
  // Text lines end in LF here, as on POSIX.
  [[nodiscard]] int ShowText(std::string_view lines) override {
    shown.append(lines);
    return show_failure;
  }
  void ShowErrorLine(std::string_view line) override {
    errors.append(line);
    errors.push_back('\n');
  }
  [[nodiscard]] int WriteOutput(std::string_view bytes) override;
  FileIdentity StandardOutputIdentity() override;
  bool Interactive() override { return interactive; }
  void WaitForKey() override {
    ++keys_waited;
    outputs_held_at_key_wait = held_.size();
  }

 private:
  const Catalogue* texts_ = nullptr;
  friend class MemoryOutput;

  // What Identify tells, without counting a lookup.
  FileIdentity IdentityOf(const std::string& name);

  std::map<std::string, File> files_;  // keyed by the ASCII upper-cased name
  std::set<std::string> held_;         // keys of the output files held by a run
  std::map<std::string, std::string> removed_outputs_;  // by key: the bytes last held
  std::uint64_t next_inode_ = 1;
};

}  // namespace korva

#endif  // KORVA_TESTS_MEMORY_HOST_H_
