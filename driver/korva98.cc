#include "driver/korva98.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "check/check.h"
#include "check/config_warnings.h"
#include "check/contents_failure.h"
#include "check/dry_run_host.h"
#include "check/findings.h"
#include "check/run_observer.h"
#include "config/config_block.h"
#include "config/loader.h"
#include "driver/diagnostics.h"
#include "driver/file_argument.h"
#include "driver/options.h"
#include "driver/outcome.h"
#include "host/catalogue.h"
#include "lines/line_file.h"
#include "signer/processor.h"
#include "text/call_site.h"
#include "text/clock.h"
#include "text/command_tail.h"
#include "text/fatal_error.h"
#include "text/messages.h"
#include "text/number.h"
#include "text/random_source.h"
#include "text/screen.h"
#include "text/sentence.h"

namespace korva {
namespace msg = messages::screen;
namespace {

constexpr std::string_view kUsage[] = {
    msg::kUsage1.sjis, "", msg::kUsage3.sjis, msg::kUsage4.sjis, msg::kUsage5.sjis,
};

// --help's lines after the usage, each a message id; "" is an empty line.
// Each fits in 80 columns in every language, a double-byte character
// counting as two.
constexpr const char* kHelpLines[] = {
    "",
    N_("Options:"),
    N_("  --check cc name    shows the mistakes in korva.cfg and the message file"),
    N_("  --dry-run cc name  shows the signed messages on standard output"),
    N_("  --help, -h, /?     shows this help"),
    N_("  --version          shows the version"),
    N_("--check and --dry-run change no file."),
    "",
    // In place of the usage's line on the current directory: korva.cfg is
    // read from the message file's directory, which is the current one
    // only for a bare name.
    N_("korva.cfg is read from the message file's directory."),
};
// The usage line that --help leaves out for the last of kHelpLines.
constexpr std::size_t kUsageCurrentDirectoryLine = 2;

// Set by the build from the project's version and its licence.
constexpr std::string_view kVersion = KORVA_VERSION;
constexpr std::string_view kCopyright = KORVA_COPYRIGHT;

constexpr std::string_view kConfigFileName = "korva.cfg";
constexpr std::string_view kWorkFileExtension = ".tmp";

// A blank line, the banner and a blank line, as every run starts; 0 or
// the error number of the first write that failed.
int ShowBanner(Host& host) {
  int code = ShowLine(host, "");
  if (!code) code = ShowLine(host, msg::kBanner.sjis);
  if (!code) code = ShowLine(host, "");
  return code;
}

// --help's screen texts, the banner and the usage, as lines of text.
std::string HelpScreenText() {
  std::string text;
  auto line = [&text](std::string_view part) {
    text += part;
    text += kConventions.text_line_end;
  };
  line("");
  line(msg::kBanner.sjis);
  line("");
  for (std::size_t i = 0; i < std::size(kUsage); ++i) {
    if (i != kUsageCurrentDirectoryLine) line(kUsage[i]);
  }
  return text;
}

// The rest of --help: the options, where korva.cfg is read and the
// copyright, as lines of text.
std::string HelpText(const Catalogue& texts) {
  std::string text;
  for (const char* id : kHelpLines) {
    if (*id) text += texts.Translate(id);
    text += kConventions.text_line_end;
  }
  text += kCopyright;
  text += kConventions.text_line_end;
  return text;
}

void ShowUsage(Host& host) {
  for (std::string_view line : kUsage) (void)ShowLine(host, line);
}

void ShowUsageScreen(Host& host) {
  (void)ShowBanner(host);
  ShowUsage(host);
}

// What a run, a dry run or a check is asked to do: the command tail, and
// the parameters it was read from, as the user gave them.
struct Command {
  TextLine tail;
  std::string_view parameters;
};

// What --check finds: the findings of a run on a host that changes nothing
// and shows nothing. A run that runs out of memory is cut short there, its
// findings those found before.
struct Diagnosis {
  Findings findings;
  bool out_of_memory = false;
};

Diagnosis Diagnose(Host& host, const Command& command);

// The name standard output goes by on a standard-error line.
std::string_view StandardOutputName(const Catalogue& texts) {
  return texts.Translate("standard output");
}

// "korva98: standard output: " and the error, for output that could not
// be written.
std::string StandardOutputLine(const Host& host, int code) {
  return ProgramLine(StandardOutputName(host.Texts()), ErrorLineText(code, host.Texts()));
}

// Text for an option's output; a failure to write it fails the option.
int ShowOptionText(Host& host, std::string_view text) {
  if (int code = host.ShowText(text)) {
    host.ShowErrorLine(StandardOutputLine(host, code));
    return kExitFatal;
  }
  return kExitDone;
}

// The banner a run starts with; every failure of a run comes after it.
void ShowBannerForRun(Host& host) {
  // The screen is not what a run is for: it goes on without it.
  if (int code = ShowBanner(host)) host.ShowErrorLine(StandardOutputLine(host, code));
}

// The line a signal ends a run with, naming the message file once it is
// known: interrupted, and once the message file is replaced, interrupted
// with the replace done.
void TellInterruptLines(Host& host, std::string_view message_file = {}) {
  const Catalogue& texts = host.Texts();
  host.SetInterruptLines(
      ProgramLine(message_file, texts.Translate("Interrupted by a signal.")),
      ProgramLine(message_file,
                  texts.Translate("Interrupted by a signal; the message file was already replaced.")));
}

// Nothing stays locked or open while the user is waited for.
void WaitForKeyIfInteractive(Host& host) {
  if (!host.Interactive()) return;
  (void)host.Show(KeyPromptText());
  host.WaitForKey();
  (void)host.Show(kConventions.screen_line_end);
}

// The steps of the run, from the command tail to the replaced message
// file; failures leave through FatalError. An observer, when given, hears
// what the run reads and how it ends.
class Run {
 public:
  // `work_file_shown` is true for a dry run, whose work file is standard output.
  Run(Host& host, const Command& command, RunObserver* observer, bool work_file_shown)
      : host_(host),
        files_(host),
        command_(command),
        observer_(observer),
        work_file_shown_(work_file_shown) {}

  int Steps() {
    ShowBannerForRun(host_);
    const TextLine& tail = command_.tail;
    if (tail.empty()) {
      ShowUsage(host_);
      return kExitDone;
    }
    if (observer_) observer_->CommandRead(tail);

    ConfigBlock block(SignCapacity(tail));
    argument_ = SplitFileArgument(TextLine(FileArgumentPart(tail)));
    typed_ = TypedArgument(command_.parameters, tail);
    const FileArgument& argument = argument_;
    random_.Seed(Seconds(host_.Now()));

    TextLine config_file = Concat(argument.path, kConfigFileName);
    Rejection rejection;
    if (!LoadConfiguration(config_file, argument.base, block, rejection)) {
      ShowLine(host_, ConfigFailureText());
      TellFailure(RejectionLine(ShownName(config_file), rejection, block.SignCapacity(), host_.Texts()), true);
      return kExitConfigRejected;
    }
    const TextLine message_file = Concat(argument.path, argument.file);
    const std::int64_t replaced = SignMessageFile(message_file, config_file, block);
    TellNotes(config_file, message_file, block, replaced);
    return kExitDone;
  }

  int Report(const FatalError& raised) {
    // A dry run's work file is standard output, and its failure is told so.
    const bool output_failed = work_file_shown_ && !work_file_.empty() && raised.file() == work_file_;
    const FatalError error =
        output_failed
            ? FatalError(raised.code(), raised.where(), std::string(StandardOutputName(host_.Texts())),
                         raised.Detail(host_.Texts()))
            : WithLineEndFix(raised);
    const std::string shown_file = output_failed ? error.file() : ShownName(error.file());
    if (observer_) observer_->Failed(error);
    (void)host_.Show(FatalReport(error, kConventions.screen_line_end));
    // Nothing stays locked or open while the user is waited for, nor while
    // the cause is looked for: another run started meanwhile finds the
    // files free.
    const bool contents =
        reading_ && ContentsFailureOf(error.code(), files_.LastRefusal().has_value()) !=
                        ContentsFailure::kNone;
    files_.ReleaseAll();
    TellFailure(FatalErrorLine(WithOptionsAdvice(error), shown_file, host_.Texts()), contents);
    WaitForKeyIfInteractive(host_);
    return kExitFatal;
  }

 private:
  // A message file not found whose name took in an option written after
  // it ("03 OUTBOX.TXT --dry-run" names OUTBOX.TXT--DRY-RUN): the line
  // adds that options come first.
  FatalError WithOptionsAdvice(const FatalError& error) const {
    if (error.code() != err::kFileNotFound || message_file_.empty() ||
        error.file() != message_file_ || !error.detail().empty() ||
        !OptionAfterFile(command_.parameters)) {
      return error;
    }
    return FatalError(error.code(), error.where(), error.file(),
                      DetailText{N_("Options come before cc and the file name."), {}});
  }

  // A file refused for lines ended by LF alone, or for UTF-8 beside a
  // Shift-JIS file: the line ends with how to mend it, the command for a
  // POSIX shell where there is one.
  FatalError WithLineEndFix(const FatalError& error) const {
    const auto& refusal = files_.LastRefusal();
    if (!refusal) return error;
    const std::string file = ShownName(refusal->file);
    if (refusal->lf_only) {
      return error.WithAdvice(refusal->utf8 ? Utf8Advice(host_, file) : CrLfAdvice(host_, file));
    }
    if (!refusal->utf8) return error;
    // The other file named as the user knows it, where the reader had its
    // name as the run does.
    return FatalError(error.code(), error.where(), error.file(),
                      DetailText{kUtf8BesideShiftJisId,
                                 {std::to_string(refusal->byte), ShownName(refusal->other)}})
        .WithAdvice(Utf8Advice(host_, file));
  }

  // The file argument as typed: the bytes of the parameters that the
  // command tail holds upper-cased (leading blanks skipped, up to a CR or
  // NUL), split as the tail is. Upper-casing changes no lead byte, so both
  // split at the same places.
  static FileArgument TypedArgument(std::string_view parameters, const TextLine& tail) {
    const std::size_t start = std::min(parameters.find_first_not_of(' '), parameters.size());
    const std::string_view typed = parameters.substr(start, tail.size());
    if (typed.size() != tail.size() || !HoldsFileArgument(typed)) return {};
    return SplitFileArgument(TextLine(FileArgumentPart(typed)));
  }

  // The name of korva.cfg, the message file or the work file as the user
  // knows it, for the texts: the directory as typed and the file as it
  // stands on disk; a file not found there as typed (the message file) or
  // as the run names it (korva.cfg, the work file). Any other name (a
  // host's, a link's end) as given.
  std::string ShownName(const TextLine& name) const {
    const TextLine& path = argument_.path;
    const TextLine message_file = Concat(path, argument_.file);
    const bool ours = name == message_file || name == Concat(path, kConfigFileName) ||
                      name == Concat(Concat(path, argument_.base), kWorkFileExtension);
    if (name.empty() || !ours) return name;
    std::string leaf = LeafOnDisk(name);
    if (leaf.empty()) leaf = name == message_file ? typed_.file : name.substr(path.size());
    return Concat(typed_.path, leaf);
  }

  // The host's LeafOnDisk, asked once a run for each name.
  const std::string& LeafOnDisk(const TextLine& name) const {
    auto known = leaves_.find(name);
    if (known == leaves_.end()) known = leaves_.emplace(name, host_.LeafOnDisk(name)).first;
    return known->second;
  }

  // The --check command with this run's parameters, as a sentence.
  std::string SeeCheckText() const {
    return Sentence(host_.Texts().Translate("To see more: korva98 --check %1$s"), {command_.parameters});
  }

  // Whether a parameter after the first two (cc and the file) starts with "-".
  static bool OptionAfterFile(std::string_view parameters) {
    int word = 0;
    for (std::size_t at = 0; at < parameters.size();) {
      const std::size_t start = parameters.find_first_not_of(' ', at);
      if (start == std::string_view::npos) break;
      const std::size_t end = std::min(parameters.find(' ', start), parameters.size());
      if (++word > 2 && parameters[start] == '-') return true;
      at = end;
    }
    return false;
  }

  // The capacity's bytes of the tail, rounded; below 0 there is no table.
  static int SignCapacity(const TextLine& tail) {
    double capacity = RoundToWhole(TextNumber(CapacityPart(tail)));
    if (capacity < 0) Fail(err::kSubscriptOutOfRange);
    return static_cast<int>(capacity);
  }

  // The line on standard error. A failure over what the files hold is
  // told by its cause as --check finds it, with the way to see more; a
  // run being checked tells nothing.
  void TellFailure(const std::string& line, bool contents) {
    if (observer_) return;
    if (!contents || !TellCause()) host_.ShowErrorLine(line);
  }

  // The cause --check finds and the way to see more; false when it finds
  // none, or runs out of memory looking: the failure's own line tells it
  // then, and the report of the run stays the only one.
  bool TellCause() {
    std::string cause;
    std::string see_check;
    try {
      const Diagnosis diagnosis = Diagnose(host_, command_);
      if (diagnosis.out_of_memory) return false;
      cause = diagnosis.findings.CauseLine();
      if (cause.empty()) return false;
      cause = ProgramLine({}, cause);
      see_check = ProgramLine({}, SeeCheckText());
    } catch (const std::bad_alloc&) {
      return false;
    }
    host_.ShowErrorLine(cause);
    host_.ShowErrorLine(see_check);
    return true;
  }

  // What explains a run that changed nothing, as --check words it: no
  // placeholder in any body, block lines meant as section headers that
  // are none. None of it costs the run a pass.
  void TellNotes(const TextLine& config_file, const TextLine& message_file,
                 const ConfigBlock& block, std::int64_t replaced) {
    if (observer_) return;
    const Catalogue& texts = host_.Texts();
    for (const std::string& line :
         config_warnings_.Lines(ShownName(config_file), SeeCheckText(), texts)) {
      host_.ShowErrorLine(ProgramLine({}, line));
    }
    // Both files in UTF-8 sign as UTF-8, where Shift-JIS is meant.
    if (config_encoding_.encoding == Encoding::kUtf8 &&
        message_encoding_.encoding == Encoding::kUtf8) {
      for (const TextLine& file : {config_file, message_file}) {
        const auto shown = ShownName(file);
        host_.ShowErrorLine(ProgramLine(shown, Utf8Advice(host_, shown)));
      }
    }
    if (replaced == 0) {
      host_.ShowErrorLine(
          ProgramLine(ShownName(message_file), NoPlaceholderText(block.PlaceholderLine, texts)));
    }
  }

  bool LoadConfiguration(const TextLine& config_file, const TextLine& base, ConfigBlock& block,
                         Rejection& rejection) {
    if (observer_) observer_->Reading(config_file, ShownName(config_file), files_);
    files_.OpenInput(config_file, kInputChannel);
    config_identity_ = files_.Identity(kInputChannel);
    random_.ReseedFromLength(files_.Length(kInputChannel));
    if (observer_) observer_->Loading(base, block);
    reading_ = true;
    LoadObserver* listener = observer_ ? static_cast<LoadObserver*>(observer_) : &config_warnings_;
    LoadResult result = LoadConfigBlock(files_, base, block, &rejection, listener);
    reading_ = false;
    config_encoding_ = files_.EncodingSoFar(kInputChannel);
    files_.Close(kInputChannel);
    return result == LoadResult::kLoaded;
  }

  // Writes the signed messages to the work file, which then takes the
  // message file's place in one step. One spelling of the work file name
  // serves both creating and renaming. Returns how many placeholders were
  // replaced.
  std::int64_t SignMessageFile(const TextLine& message_file, const TextLine& config_file,
                               const ConfigBlock& block) {
    if (observer_) observer_->Reading(message_file, ShownName(message_file), files_);
    // The names first: a work file or korva.cfg named as the message file
    // is refused before anything is locked. Identities are compared only
    // once the message file is held: another run's exchange of it and its
    // work file can show one file under both names to looks made before.
    TextLine link_end;
    if (int code = host_.FollowLinks(message_file, &link_end)) FailOn(code, message_file);
    const TextLine work_file = WorkFileFor(message_file, link_end);
    work_file_ = work_file;
    message_file_ = message_file;
    if (SameName(work_file, message_file)) FailOn(err::kFileAlreadyOpen, work_file);
    if (SameName(config_file, message_file)) FailOn(err::kFileAlreadyOpen, message_file);
    TellInterruptLines(host_, ShownName(message_file));
    const HeldFile* held = files_.OpenInput(message_file, kInputChannel, InputLock::kReplaced);
    if (!held) FailOn(err::kFileNotFound, message_file);  // a host gives one on every open so
    // korva.cfg by another name (a link), both as read; the work file's
    // open tells its own.
    if (int code = SameFileError(config_identity_, held->identity())) FailOn(code, message_file);
    // Rewritten from its lines: none of its bytes may be lost, and the
    // signatures must be in its encoding.
    files_.SetReadRules(kInputChannel, {.keep_every_byte = true,
                                        .mixed_with = config_encoding_,
                                        .refuse_lf_only = true});
    // A link changed between the look and the open leads elsewhere now:
    // where the open found the file.
    TextLine held_end;
    if (int code = held->FollowLinks(&held_end)) FailOn(code, message_file);
    if (held_end != link_end && WorkFileFor(message_file, held_end) != work_file) {
      FailOn(err::kWriteProtected, message_file);
    }
    files_.OpenOutput(work_file, kOutputChannel, held);
    random_.ReseedFromLength(files_.Length(kInputChannel));
    reading_ = true;
    const std::int64_t replaced = observer_ ? Process(files_, block, random_, *observer_)
                                            : Process(files_, block, random_);
    reading_ = false;
    message_encoding_ = files_.EncodingSoFar(kInputChannel);
    if (observer_) observer_->MessagesDone();
    files_.CloseAll();
    files_.RenameFile(work_file, *held);
    return replaced;
  }

  // Whether the two names, given in the same directory, name one file by
  // the DOS rule: letters in any case.
  static bool SameName(const TextLine& one, const TextLine& other) {
    return EqualIgnoringCase(one, other);
  }

  // Path + base + ".tmp" of `link_end`, the file the message file's name
  // leads to (FollowLinks). For a symbolic link that is the file at its
  // end, so that the work file lies beside it and the replace stays one
  // step on one file system; the message file's own name is split already.
  TextLine WorkFileFor(const TextLine& message_file, const TextLine& link_end) const {
    const FileArgument split =
        link_end == message_file ? argument_ : SplitFileArgument(link_end);
    return Concat(Concat(split.path, split.base), kWorkFileExtension);
  }

  Host& host_;
  LineFiles files_;
  RandomSource random_;
  const Command& command_;
  RunObserver* observer_;
  bool work_file_shown_;
  FileEncoding config_encoding_;  // what the lines loaded showed
  FileEncoding message_encoding_;  // what the message file's lines showed
  TextLine work_file_;
  TextLine message_file_;
  FileIdentity config_identity_;  // korva.cfg as it was opened
  mutable std::map<TextLine, std::string> leaves_;  // LeafOnDisk's answers
  FileArgument argument_;  // the file argument, as the run names files
  FileArgument typed_;     // the same as the user typed it
  bool reading_ = false;  // korva.cfg or the message file is being read
  ConfigWarnings config_warnings_;  // what the loader judged, for a plain run
};

int RunOnce(Host& host, const Command& command, RunObserver* observer,
            bool work_file_shown = false) {
  Run run(host, command, observer, work_file_shown);
  try {
    return run.Steps();
  } catch (const FatalError& error) {
    return run.Report(error);
  } catch (const std::bad_alloc&) {
    // Memory that runs out in a run being checked ends the check, which
    // tells it: it is no finding about the files.
    if (observer) throw;
    return run.Report(FatalError(err::kOutOfStringSpace, CallSite::current()));
  }
}

Diagnosis Diagnose(Host& host, const Command& command) {
  DryRunHost silent(host, DryRunHost::Mode::kSilent);
  Checker checker(silent);
  int status = kExitDone;
  try {
    status = RunOnce(silent, command, &checker);
  } catch (const std::bad_alloc&) {
    return {checker.TakeFindings(), true};
  }
  Diagnosis diagnosis{checker.TakeFindings()};
  // Every way a run fails has its finding; this only keeps the exit
  // status honest should one be missed.
  if (status != kExitDone && diagnosis.findings.errors() == 0) {
    diagnosis.findings.Add(Findings::kNoFile, Findings::kNoLine, Severity::kError,
                           std::string(UnexplainedFailureText(host.Texts())));
  }
  return diagnosis;
}

// --check: the findings instead of the screen. A check that runs out of
// memory shows what it found before, then fails as a run does.
int CheckOnce(Host& host, const Command& command) {
  const Diagnosis diagnosis = Diagnose(host, command);
  if (int code = host.ShowText(diagnosis.findings.Report(host.Texts(), kConventions))) {
    host.ShowErrorLine(StandardOutputLine(host, code));
    return kExitFatal;
  }
  if (diagnosis.out_of_memory) {
    const FatalError error(err::kOutOfStringSpace, CallSite::current());
    (void)host.Show(FatalReport(error, kConventions.screen_line_end));
    host.ShowErrorLine(FatalErrorLine(error, host.Texts()));
    return kExitFatal;
  }
  return CheckExitStatus(diagnosis.findings);
}

// Memory ran out outside the steps of a run, or again while its failure
// was being reported: the report alone, every file of the run let go.
// Running out of memory outside a run's steps (the options' own texts, the
// command tail) is reported as a run reports it, key wait included.
int ReportOutOfMemory(Host& host) {
  const Command none;
  Run run(host, none, nullptr, false);
  return run.Report(FatalError(err::kOutOfStringSpace, CallSite::current()));
}

// Parameters that cannot be read hold no option: their failure is a
// run's, reported after the banner.
int FailToReadParameters(Host& host, int code) {
  const Command none;
  Run run(host, none, nullptr, false);
  try {
    ShowBannerForRun(host);
    Fail(code);
  } catch (const FatalError& error) {
    return run.Report(error);
  } catch (const std::bad_alloc&) {
    return run.Report(FatalError(err::kOutOfStringSpace, CallSite::current()));
  }
}

// Only a run may change files; every option writes its output and
// nothing else, and so do parameters that cannot be read.
Writes WhatItWrites(Action action) {
  switch (action) {
    case Action::kRun:
      return Writes::kFiles;
    case Action::kHelp:
    case Action::kVersion:
    case Action::kCheck:
    case Action::kDryRun:
    case Action::kUnknownOption:
      return Writes::kOutputOnly;
  }
  return Writes::kFiles;
}

// The one decision on what this run does, from its options.
int RunAsAsked(Host& host) {
  std::string parameters;
  if (int code = host.CommandArguments(&parameters)) {
    host.WillWrite(Writes::kOutputOnly);
    return FailToReadParameters(host, code);
  }
  const Options options = ReadOptions(parameters);
  host.WillWrite(WhatItWrites(options.action));
  TellInterruptLines(host);
  switch (options.action) {
    case Action::kVersion:
      return ShowOptionText(host, Concat(Concat(Concat(kProgramName, " "), kVersion),
                                         kConventions.text_line_end));
    case Action::kHelp:
      if (int code = host.ShowScreenText(HelpScreenText())) {
        host.ShowErrorLine(StandardOutputLine(host, code));
        return kExitFatal;
      }
      return ShowOptionText(host, HelpText(host.Texts()));
    case Action::kUnknownOption:
      ShowUsageScreen(host);
      host.ShowErrorLine(UnknownOptionLine(options.option, host.Texts()));
      return kExitBadOption;
    case Action::kRun:
    case Action::kCheck:
    case Action::kDryRun:
      break;
  }
  const Command command{CommandTail(options.rest), options.rest};
  if (options.action == Action::kRun) return RunOnce(host, command, nullptr);
  if (command.tail.empty()) {
    ShowUsageScreen(host);  // both need "cc name"
    return kExitBadOption;
  }
  if (options.action == Action::kCheck) return CheckOnce(host, command);
  DryRunHost dry(host, DryRunHost::Mode::kShow);
  return RunOnce(dry, command, nullptr, true);
}

}  // namespace

int RunKorva98(Host& host) {
  host.SetConventions(kConventions);
  try {
    return RunAsAsked(host);
  } catch (const std::bad_alloc&) {
    return ReportOutOfMemory(host);
  }
}

}  // namespace korva
