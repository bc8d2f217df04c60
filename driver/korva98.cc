#include "driver/korva98.h"

#include <new>
#include <string>
#include <string_view>

#include "config/config_block.h"
#include "config/loader.h"
#include "driver/check.h"
#include "driver/diagnostics.h"
#include "driver/dry_run_host.h"
#include "driver/options.h"
#include "driver/run_observer.h"
#include "driver/s_fdev.h"
#include "driver/s_getpat.h"
#include "signer/processor.h"
#include "text/call_site.h"
#include "text/clock.h"
#include "text/command_tail.h"
#include "text/fatal_error.h"
#include "text/line_file.h"
#include "text/number.h"
#include "text/random_source.h"
#include "text/screen.h"

namespace korva {
namespace {

// ＲＹ専用マルチシグネチャ作成ツール　『ＫＯＲＶＡ』　ver0.15/98
constexpr std::string_view kBanner =
    "\x82q\x82x\x90\xEA\x97p\x83}\x83\x8B\x83`\x83V\x83O\x83l\x83`\x83\x83\x8D\xEC\x90\xAC\x83"
    "c\x81[\x83\x8B\x81@\x81w\x82j\x82n\x82q\x82u\x82`\x81x\x81@ver0.15/98";

constexpr std::string_view kUsage[] = {
    // 　使い方：例）　B:\ZUT\TEXT>KORVA98 20 [path]QOF.TXT ﾘﾀｰﾝ
    "\x81@\x8Eg\x82\xA2\x95\xFB\x81" "F\x97\xE1\x81j\x81@B:\\ZUT\\TEXT>KORVA98 20 [path]QOF.TXT "
    "\xD8\xC0\xB0\xDD",
    "",
    // 　　　カレントディレクトリに KORVA.CFG が必要です
    "\x81@\x81@\x81@\x83J\x83\x8C\x83\x93\x83g\x83" "f\x83" "B\x83\x8C\x83N\x83g\x83\x8A\x82\xC9"
    " KORVA.CFG \x82\xAA\x95K\x97v\x82\xC5\x82\xB7",
    // (6 blanks)ファイル名の前の数字は通常シグネチャ最大登録可能数です。
    "      \x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xCC\x91O\x82\xCC\x90\x94\x8E\x9A\x82\xCD\x92\xCA"
    "\x8F\xED\x83V\x83O\x83l\x83`\x83\x83\x8D\xC5\x91\xE5\x93o\x98^\x89\xC2\x94\x5C\x90\x94\x82\xC5"
    "\x82\xB7\x81" "B",
    // (6 blanks)01～99の数値を２桁で指定して下さい
    "      01\x81`99\x82\xCC\x90\x94\x92l\x82\xF0\x82Q\x8C\x85\x82\xC5\x8Ew\x92\xE8\x82\xB5\x82\xC4"
    "\x89\xBA\x82\xB3\x82\xA2",
};

// Set by the build from the project's version.
constexpr std::string_view kVersion = KORVA_VERSION;

constexpr std::string_view kConfigFileName = "korva.cfg";
constexpr std::string_view kWorkFileExtension = ".tmp";

// A blank line, the banner and a blank line, as every run starts.
void ShowBanner(Host& host) {
  ShowLine(host, "");
  ShowLine(host, kBanner);
  ShowLine(host, "");
}

void ShowUsage(Host& host) {
  for (std::string_view line : kUsage) ShowLine(host, line);
}

void ShowUsageScreen(Host& host) {
  ShowBanner(host);
  ShowUsage(host);
}

// The steps of the run; failures leave through FatalError. An observer,
// when given, hears what the run reads and how it ends.
class Run {
 public:
  Run(Host& host, RunObserver* observer) : host_(host), files_(host), observer_(observer) {}

  // `options` were read from the parameters, unless reading them failed
  // with `parameters_code`.
  int Steps(const Options& options, int parameters_code) {
    switch (options.action) {
      case Action::kVersion:
        ShowLine(host_, Concat("korva98 ", kVersion));
        return kExitDone;
      case Action::kHelp:
        ShowUsageScreen(host_);
        return kExitDone;
      case Action::kUnknownOption:
        ShowUsageScreen(host_);
        host_.ShowErrorLine(UnknownOptionLine(options.option));
        return kExitBadOption;
      case Action::kRun:
      case Action::kCheck:
      case Action::kDryRun:
        break;
    }

    ShowBanner(host_);
    if (parameters_code) Fail(parameters_code);
    TextLine tail = CommandTail(options.rest);
    if (tail.empty()) {
      ShowUsage(host_);
      return kExitDone;
    }

    ConfigBlock block(SignCapacity(tail));
    TextLine file = tail.size() < 4 ? TextLine() : ByteSlice(tail, 4);
    random_.Seed(Seconds(host_.Now()));

    TextLine path;
    TextLine base;
    TextLine ext;
    S_GETPAT(file, path);
    S_FDEV(base, ext, file);

    TextLine config_file = Concat(path, kConfigFileName);
    Rejection rejection;
    if (!LoadConfiguration(config_file, base, block, rejection)) {
      ShowLine(host_, ConfigFailureText());
      host_.ShowErrorLine(RejectionLine(config_file, rejection, block.SignCapacity()));
      return kExitConfigRejected;
    }
    SignMessageFile(Concat(path, file), block);
    return kExitDone;
  }

  int Report(const FatalError& error) {
    if (observer_) observer_->Failed(error);
    host_.Show(FatalReport(error));
    host_.ShowErrorLine(FatalErrorLine(error));
    // Nothing stays locked or open while the user is waited for: another
    // run started meanwhile finds the files free.
    files_.ReleaseAll();
    if (host_.Interactive()) {
      host_.Show(KeyPromptText());
      host_.WaitForKey();
      host_.Show("\r\n");
    }
    return kExitFatal;
  }

 private:
  // The first two bytes of the tail, rounded; below 0 there is no table.
  static int SignCapacity(const TextLine& tail) {
    double capacity = RoundToWhole(TextNumber(Left(tail, 2)));
    if (capacity < 0) Fail(err::kSubscriptOutOfRange);
    return static_cast<int>(capacity);
  }

  bool LoadConfiguration(const TextLine& config_file, const TextLine& base, ConfigBlock& block,
                         Rejection& rejection) {
    if (observer_) observer_->Reading(config_file, files_);
    files_.OpenInput(config_file, kInputChannel);
    random_.ReseedFromLength(files_.Length(kInputChannel));
    if (observer_) observer_->Loading(base, block);
    LoadResult result = LoadConfigBlock(files_, base, block, &rejection, observer_);
    config_encoding_ = files_.EncodingSoFar(kInputChannel);
    files_.Close(kInputChannel);
    return result == LoadResult::kLoaded;
  }

  // Writes the signed messages to the work file, which then takes the
  // message file's place in one step. One spelling of the work file name
  // serves both creating and renaming.
  void SignMessageFile(const TextLine& message_file, const ConfigBlock& block) {
    if (observer_) observer_->Reading(message_file, files_);
    // The names first: a work file that would be the message file itself
    // is refused before anything is locked.
    const TextLine work_file = WorkFileFor(message_file);
    if (SameFile(work_file, message_file)) FailOn(err::kFileAlreadyOpen, work_file);
    files_.OpenInput(message_file, kInputChannel, InputLock::kReplaced);
    // Rewritten from its lines: none of its bytes may be lost, and the
    // signatures must be in its encoding.
    files_.SetReadRules(kInputChannel, {.keep_every_byte = true, .mixed_with = config_encoding_});
    // A link changed between the look and the open leads elsewhere now.
    if (WorkFileFor(message_file) != work_file) FailOn(err::kWriteProtected, message_file);
    files_.OpenOutput(work_file, kOutputChannel);
    random_.ReseedFromLength(files_.Length(kInputChannel));
    Process(files_, block, random_, observer_);
    if (observer_) observer_->MessagesDone();
    files_.CloseAll();
    files_.RenameFile(work_file, message_file);
  }

  bool SameFile(const TextLine& one, const TextLine& other) {
    FileIdentity first, second;
    if (int code = host_.Identify(one, &first)) FailOn(code, one);
    if (int code = host_.Identify(other, &second)) FailOn(code, other);
    // Only an existing file can be both: a missing message file is the
    // open's to report (53), and a device (NUL on Windows) is no file.
    return first.exists && second.exists && first.SameFileAs(second);
  }

  // Path + base + ".tmp" of the file the message file's name leads to.
  // For a symbolic link that is the file at its end, so that the work file
  // lies beside it and the replace stays one step on one file system.
  TextLine WorkFileFor(const TextLine& message_file) {
    TextLine file;
    if (int code = host_.FollowLinks(message_file, &file)) FailOn(code, message_file);
    TextLine path;
    TextLine base;
    TextLine ext;
    S_GETPAT(file, path);
    S_FDEV(base, ext, file);
    return Concat(Concat(path, base), kWorkFileExtension);
  }

  Host& host_;
  LineFiles files_;
  RandomSource random_;
  RunObserver* observer_;
  FileEncoding config_encoding_;  // what the lines loaded showed
};

int RunOnce(Host& host, const Options& options, int parameters_code, RunObserver* observer) {
  Run run(host, observer);
  try {
    return run.Steps(options, parameters_code);
  } catch (const FatalError& error) {
    return run.Report(error);
  } catch (const std::bad_alloc&) {
    return run.Report(FatalError(err::kOutOfStringSpace, CallSite::current()));
  }
}

// --check: the run on a host that changes nothing and shows nothing; the
// findings go to the screen instead.
int CheckOnce(Host& host, const Options& options, int parameters_code) {
  DryRunHost silent(host, DryRunHost::Mode::kSilent);
  Checker checker(silent);
  int status = RunOnce(silent, options, parameters_code, &checker);
  Findings findings = checker.findings();
  // Every way a run fails has its finding; this only keeps the exit
  // status honest should one be missed.
  if (status != kExitDone && findings.errors() == 0) {
    findings.Add(Findings::kNoFile, Findings::kNoLine, Severity::kError,
                 std::string(ConfigFailureText()));
  }
  host.Show(findings.Report());
  return findings.ExitStatus();
}

// Memory ran out outside the steps of a run, or again while its failure
// was being reported: the report alone, every file of the run let go.
int ReportOutOfMemory(Host& host) {
  const FatalError error(err::kOutOfStringSpace, CallSite::current());
  host.Show(FatalReport(error));
  host.ShowErrorLine(FatalErrorLine(error));
  return kExitFatal;
}

int RunAsAsked(Host& host) {
  std::string parameters;
  int parameters_code = host.CommandArguments(&parameters);
  // Parameters that cannot be read hold no option; their failure is
  // reported after the banner, as for any run.
  Options options = parameters_code ? Options() : ReadOptions(parameters);
  const bool changes_nothing = options.action == Action::kCheck || options.action == Action::kDryRun;
  if (changes_nothing && !parameters_code && CommandTail(options.rest).empty()) {
    ShowUsageScreen(host);  // both need "cc name"
    return kExitBadOption;
  }
  if (options.action == Action::kCheck) return CheckOnce(host, options, parameters_code);
  if (options.action == Action::kDryRun) {
    DryRunHost dry(host, DryRunHost::Mode::kShow);
    return RunOnce(dry, options, parameters_code, nullptr);
  }
  return RunOnce(host, options, parameters_code, nullptr);
}

}  // namespace

int RunKorva98(Host& host) {
  try {
    return RunAsAsked(host);
  } catch (const std::bad_alloc&) {
    return ReportOutOfMemory(host);
  }
}

}  // namespace korva
