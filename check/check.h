// korva98 --check: the findings a run's own loader and message pass give
// away as they read korva.cfg and the message file. The checker listens to
// a whole run (made on a host that changes nothing) and turns what the
// loader and the pass tell into findings; it holds no rules of the file
// formats of its own beyond guessing what a line that was not taken for a
// key may have meant.
#ifndef KORVA_CHECK_CHECK_H_
#define KORVA_CHECK_CHECK_H_

#include <array>
#include <map>
#include <utility>
#include <vector>

#include "check/cause_candidates.h"
#include "check/findings.h"
#include "check/run_observer.h"
#include "host/catalogue.h"
#include "host/host.h"

namespace korva {

// What the loader judged of a line of korva.cfg, as --check words it.
std::string SlipText(const Slip& slip, const Catalogue& texts);

// The error of a failed run that no finding explains: the run's own,
// korva.cfg's failure text. Every way a run fails has a finding of its
// own; this one keeps --check's exit status honest should one be missed.
std::string_view UnexplainedFailureText(const Catalogue& texts);


// The finding for a message file in which no body holds `placeholder`.
std::string NoPlaceholderText(std::string_view placeholder, const Catalogue& texts);

// How to fix `file`, which is in UTF-8 (and ends its lines in CR LF), or
// whose lines end in LF alone: the shell command on a host that has a
// POSIX shell, else what to choose in the editor.
std::string Utf8Advice(const Host& host, std::string_view file);
std::string CrLfAdvice(const Host& host, std::string_view file);

class Checker final : public RunObserver {
 public:
  explicit Checker(Host& host) : host_(host) {}

  // The findings so far, handed over: the checker is done with.
  Findings TakeFindings() { return std::move(findings_); }

  void CommandRead(const TextLine& tail) override;
  void Reading(const TextLine& name, const std::string& shown, const LineFiles& files) override;
  void Loading(const TextLine& base, const ConfigBlock& block) override;
  void MessagesDone() override;
  void Failed(const FatalError& error) override;

  void ConfigLineRead(ConfigPlace place, const TextLine& line) override;
  void BlockFound() override;
  void KeyEnded(ConfigPlace place) override;
  void DefSignFound() override;
  void SectionOpened(SectionKind kind, int number) override;
  void EntryOpened(int section, int entry) override;
  void Slipped(const Slip& slip) override;
  void OtherBlockFound(int line_number, const TextLine& name) override;
  void Rejected(const Rejection& why) override;

  void MessageLineRead(std::string_view line) override;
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

  // A finding that can be why a run fails, by the kind of failure.
  enum class Clue {
    kCapacity,   // the capacity not written with two characters
    kLfOnly,     // a file without CR
    kBom,        // a byte-order mark at a file's start
    kBlockName,  // a line that was probably meant as the block's name
    kKeySlip,    // a closing key not taken, a key stored as text
    kBodyEnd,    // a line meant as "/ES" that is not
  };

  int Line() const;
  void Add(int line, Severity severity, std::string text);
  void Warn(int line, std::string text) { Add(line, Severity::kWarning, std::move(text)); }
  void Error(int line, std::string text) { Add(line, Severity::kError, std::move(text)); }
  // A warning that may explain a failure later.
  void Clued(Clue clue, int line, std::string text) {
    candidates_.Add(static_cast<int>(clue), file_, line, text);
    Warn(line, std::move(text));
  }
  // Marks as the failure's cause the first candidate of `clue` in `file`
  // on or after `from_line`; false when there is none. A cause that Leads
  // takes the lead of the finding added last (LeadWith).
  bool MarkCause(Clue clue, int file, int from_line = 0);
  // The finding added last follows from the first candidate of `clue` in
  // `file`, when there is one; no failure's cause is marked.
  void NoteFollowOn(Clue clue, int file);
  static bool Leads(Clue clue);
  void LeadWith(Clue clue, int file, const CauseCandidates::Candidate& cause);
  void MarkCauseOfCutOff(int file, int from_line);

  const Catalogue& T() const { return host_.Texts(); }
  void CheckBytes(std::string_view line, bool shift_jis);
  std::string NotShiftJisText() const;
  void Judge();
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
  TextLine file_name_;  // of the file being read
  TextLine config_name_;
  int config_file_ = Findings::kNoFile;
  bool messages_done_ = false;
  bool lf_reported_ = false;
  bool utf8_reported_ = false;
  CauseCandidates candidates_;
  std::int64_t placeholders_seen_ = 0;
  std::int64_t nuls_seen_ = 0;

  // korva.cfg
  TextLine base_;
  const ConfigBlock* block_ = nullptr;
  Spot block_name_;
  Pending pending_;
  bool def_sign_seen_ = false;
  // The other blocks' names, as the loader found them looking for this one.
  static constexpr std::size_t kBlocksListed = 32;
  std::vector<Spot> other_blocks_;
  std::array<SectionsSeen, 3> sections_;

  // The message file
  Spot body_header_;  // line 0 outside a body
  bool in_body_ = false;
};

}  // namespace korva

#endif  // KORVA_CHECK_CHECK_H_
