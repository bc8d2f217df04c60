// korva98 --check: the findings a run's own loader and message pass give
// away as they read korva.cfg and the message file. The checker listens to
// a whole run (made on a host that changes nothing) and turns what the
// loader and the pass tell into findings; it holds no rules of the file
// formats of its own beyond guessing what a line that was not taken for a
// key may have meant.
#ifndef KORVA_DRIVER_CHECK_H_
#define KORVA_DRIVER_CHECK_H_

#include <array>
#include <map>
#include <utility>
#include <vector>

#include "driver/findings.h"
#include "driver/run_observer.h"
#include "text/host.h"

namespace korva {

class Checker final : public RunObserver {
 public:
  // `host` serves a second reading of korva.cfg when no block is found, to
  // list the blocks there are.
  explicit Checker(Host& host) : host_(host) {}

  const Findings& findings() const { return findings_; }

  void Reading(const TextLine& name, const LineFiles& files) override;
  void Loading(const TextLine& base, const ConfigBlock& block) override;
  void MessagesDone() override;
  void Failed(const FatalError& error) override;

  void ConfigLineRead(ConfigPlace place, const TextLine& line) override;
  void BlockFound() override;
  void KeyEnded(ConfigPlace place) override;
  void DefSignFound() override;
  void SectionOpened(SectionKind kind, int number) override;
  void EntryOpened(int section, int entry) override;
  void SignSectionFull() override;
  void Rejected(const Rejection& why) override;

  void MessageLineRead(const TextLine& line) override;
  void BodyStarted(const TextLine& dest_key) override;
  void BodyEnded() override;

 private:
  // A line of a file, where it is.
  struct Spot {
    int line = 0;
    TextLine text;
  };

  // The line read last by the loader, judged once the loader has shown
  // what it took it for.
  struct Pending {
    bool held = false;
    ConfigPlace place = ConfigPlace::kSearch;
    Spot spot;
    bool taken = false;  // read as a key or a header at block level
    bool ended = false;  // it ended what it was read in
  };

  // What the block's sections of one kind looked like.
  struct SectionsSeen {
    std::map<int, Spot> first;  // by number: the first header line
    std::map<int, Spot> latest;
    Spot last;  // the header read last
    int last_number = 0;
    int highest_number = 0;
  };

  int Line() const;
  void Add(int line, Severity severity, std::string text);
  void Warn(int line, std::string text) { Add(line, Severity::kWarning, std::move(text)); }
  void Error(int line, std::string text) { Add(line, Severity::kError, std::move(text)); }

  void CheckBytes(const TextLine& line, bool shift_jis);
  void Judge();
  void JudgeBlockLine(const Spot& spot);
  void JudgeStoredLine(const Spot& spot, std::string_view closing_key, std::string_view effect);
  void JudgeEntryHeader(const Spot& spot);
  void JudgeLoadedBlock();
  void ListBlocks();
  void CheckEndMark();
  void ExplainPastEnd();
  void ExplainRefusal(const ReadRefusal& refusal, const FatalError& error);
  SectionsSeen& Seen(SectionKind kind) { return sections_[static_cast<int>(kind)]; }
  // korva.cfg is read first (file 0), then the message file.
  bool ReadingMessages() const { return file_ > 0; }

  Host& host_;
  Findings findings_;
  const LineFiles* files_ = nullptr;
  int file_ = Findings::kNoFile;
  TextLine config_name_;
  int config_file_ = Findings::kNoFile;
  bool messages_done_ = false;
  bool lf_reported_ = false;
  std::int64_t nuls_seen_ = 0;

  // korva.cfg
  TextLine base_;
  const ConfigBlock* block_ = nullptr;
  Spot block_name_;
  Pending pending_;
  bool def_sign_seen_ = false;
  Spot overflowing_sign_;  // a SIGN_ section ended by its third line
  int entry_lines_ = 0;
  int previous_entry_lines_ = 0;
  std::array<SectionsSeen, 3> sections_;

  // The message file
  Spot body_header_;  // line 0 outside a body
};

}  // namespace korva

#endif  // KORVA_DRIVER_CHECK_H_
