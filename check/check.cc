#include "check/check.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "check/fix_command.h"
#include "config/config_block.h"
#include "config/keys.h"
#include "config/loader.h"
#include "text/catalogue.h"
#include "text/encoding.h"
#include "text/messages.h"
#include "text/number.h"
#include "text/sentence.h"

namespace korva {
namespace msg = messages::check;
namespace {

// The findings' texts are messages::check; this is UTF-8's byte-order mark.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

constexpr std::size_t kQuotedBytes = 64;

// A line as written, in 「」 so that blanks show: a TAB is shown as \t and
// any other control byte as \xNN, as is a leading byte-order mark, and a
// long line is cut at a character.
std::string Quote(std::string_view line) {
  std::string quoted(msg::kOpenQuote.sjis);
  std::size_t pos = 0;
  // The byte-order mark is no character of Shift-JIS: shown as its bytes.
  if (line.starts_with("\xEF\xBB\xBF")) {
    quoted += "\\xEF\\xBB\\xBF";
    pos = 3;
  }
  while (pos < line.size()) {
    std::size_t width = CharWidthAt(line, pos);
    if (pos + width > kQuotedBytes) {
      quoted += "...";
      break;
    }
    unsigned char c = static_cast<unsigned char>(line[pos]);
    if (c == '\t') {
      quoted += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      quoted += "\\x";
      quoted.push_back(kHex[c >> 4]);
      quoted.push_back(kHex[c & 0xF]);
    } else {
      quoted.append(line.substr(pos, width));
    }
    pos += width;
  }
  return quoted += msg::kCloseQuote.sjis;
}

std::string Join(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (std::string_view part : parts) joined += part;
  return joined;
}

std::string Number(int n) { return std::to_string(n); }

// "(ERR=75)", as the findings for failures end.
std::string ErrorCodeMark(int code) { return "(ERR=" + Number(code) + ")"; }

// Whether the line is Shift-JIS as code page 932 has it: every lead byte
// followed by a trail byte, and no byte 0x80, 0xA0 or 0xFD-0xFF standing
// alone.
bool IsShiftJis(std::string_view line) {
  for (std::size_t pos = 0; pos < line.size(); ++pos) {
    unsigned char c = static_cast<unsigned char>(line[pos]);
    if (IsLeadByte(c)) {
      if (pos + 1 == line.size()) return false;
      if (!IsTrailByte(static_cast<unsigned char>(line[++pos]))) return false;
    } else if (c == 0x80 || c == 0xA0 || c >= 0xFD) {
      return false;
    }
  }
  return true;
}

// 「LINE」は KEY ではありません（REASON）。EFFECT
std::string NotTheKey(std::string_view line, std::string_view key, std::string_view reason,
                      std::string_view effect) {
  return Join(
      {Quote(line), msg::kIs.sjis, key, msg::kIsNot.sjis, reason, msg::kReasonEnd.sjis, effect});
}

bool IsEmptyRow(const SignatureLines& lines) {
  return lines[1].empty() && lines[2].empty() && lines[3].empty();
}

// The runs of rows 1 .. count that a draw can give and that write nothing,
// as first and last row; rows beyond the table count as empty.
template <typename Rows>
std::vector<std::pair<int, int>> EmptyRuns(const Rows& rows, int count) {
  std::vector<std::pair<int, int>> runs;
  for (int row = 1; row <= count; ++row) {
    auto at = static_cast<std::size_t>(row);
    if (at < rows.size() && !IsEmptyRow(rows[at])) continue;
    if (!runs.empty() && runs.back().second == row - 1) {
      runs.back().second = row;
    } else {
      runs.push_back({row, row});
    }
  }
  return runs;
}

// The words of a likeness, as a finding gives it.
std::string_view LikenessText(Likeness likeness, const HeaderPrefix* header) {
  switch (likeness) {
    case Likeness::kNone:
      return {};
    case Likeness::kCase:
      return msg::kReasonCase.sjis;
    case Likeness::kBlanks:
      return msg::kReasonBlanks.sjis;
    case Likeness::kSpelling:
      return msg::kReasonSpelling.sjis;
    case Likeness::kDigits:
      return msg::kReasonDigits.sjis;
    case Likeness::kRange:
      if (header && header->kind == SectionKind::kBoard) return msg::kReasonBoardRange.sjis;
      if (header && header->kind == SectionKind::kLine) return msg::kReasonLineRange.sjis;
      return msg::kReasonSignRange.sjis;
    case Likeness::kFullWidth:
      return msg::kReasonFullWidth.sjis;
    case Likeness::kExtension:
      return msg::kReasonExtension.sjis;
  }
  return {};
}

// What a line stored or read where it was does to the run.
std::string_view EffectText(ConfigPlace place) {
  switch (place) {
    case ConfigPlace::kSign:
      return msg::kStoredSign.sjis;
    case ConfigPlace::kEntry:
      return msg::kStoredEntry.sjis;
    case ConfigPlace::kLine:
      return msg::kStoredName.sjis;
    case ConfigPlace::kEntryHeader:
      return msg::kReadAsEntryHeader.sjis;
    case ConfigPlace::kSearch:
      return msg::kNotBlockName.sjis;
    case ConfigPlace::kBlock:
    case ConfigPlace::kPlaceholder:
      break;
  }
  return msg::kSkipped.sjis;
}

}  // namespace

std::string SlipText(const Slip& slip) {
  switch (slip.kind) {
    case Slip::Kind::kNotKey:
    case Slip::Kind::kNotBlockName:
      return NotTheKey(slip.line, slip.key, LikenessText(slip.likeness, slip.header),
                       EffectText(slip.place));
    case Slip::Kind::kNotHeader:
      return NotTheKey(slip.line, std::string(slip.header->prefix) + "nn",
                       LikenessText(slip.likeness, slip.header), EffectText(slip.place));
    case Slip::Kind::kKeyAsText:
      return Join({Quote(slip.line), msg::kIsStored.sjis, EffectText(slip.place),
                   msg::kOpenParen.sjis, slip.key, msg::kBeforeClose.sjis});
    case Slip::Kind::kEndAfterThreeLines:
      return Join({Quote(slip.line), msg::kAfterThreeLines.sjis});
    case Slip::Kind::kEndAsEntryHeader:
      return Join({Quote(slip.line), msg::kIsStored.sjis, msg::kReadAsEntryHeader.sjis});
    case Slip::Kind::kFourthSignLine:
      return std::string(msg::kFourthSignLine.sjis);
  }
  return {};
}

int Checker::Line() const { return files_ ? files_->LineNumber(kInputChannel) : 0; }

void Checker::Add(int line, Severity severity, std::string text) {
  findings_.Add(file_, line, severity, std::move(text));
}

bool Checker::MarkCause(Clue clue, int file, int from_line) {
  const CauseCandidates::Candidate* cause =
      candidates_.First(static_cast<int>(clue), file, from_line);
  if (!cause) return false;
  findings_.MarkCause(file, cause->line, cause->text);
  return true;
}

// A file without CR is one line, and cuts off whatever it holds; else the
// first key that was not taken in what was cut off.
void Checker::MarkCauseOfCutOff(int file, int from_line) {
  if (!MarkCause(Clue::kLfOnly, file)) MarkCause(Clue::kKeySlip, file, from_line);
}

// The capacity is the first two bytes of the tail and the file name starts
// at the fourth: "5 MAIL.TXT" is capacity 5 for the file "AIL.TXT".
void Checker::CommandRead(const TextLine& tail) {
  if (tail.size() < 3 || (tail[1] != ' ' && tail[2] == ' ')) return;
  const std::string_view written = std::string_view(tail).substr(0, tail.find(' '));
  std::string advice;
  if (written.size() == 1 && written[0] >= '0' && written[0] <= '9') {
    advice = Join({Quote(written), msg::kInsteadOf.sjis, Quote(Join({"0", written}))});
  } else {
    advice = Join({"01", msg::kRangeMark.sjis, "99"});
  }
  Clued(Clue::kCapacity, Findings::kNoLine,
        Join({msg::kCapacityStart.sjis, advice, msg::kCapacityMiddle.sjis,
              Quote(ByteSlice(tail, 4)), msg::kCapacityEnd.sjis}));
}

void Checker::Reading(const TextLine& name, const std::string& shown, const LineFiles& files) {
  Judge();
  files_ = &files;
  file_ = findings_.AddFile(shown);
  file_name_ = shown;
  candidates_.StartFile(file_);
  if (!ReadingMessages()) {
    config_name_ = name;
    config_file_ = file_;
  }
  lf_reported_ = false;
  utf8_reported_ = false;
  nuls_seen_ = 0;
}

void Checker::Loading(const TextLine& base, const ConfigBlock& block) {
  base_ = base;
  block_ = &block;
}

// Whether the line is UTF-8 text with characters beyond ASCII.
bool IsUtf8Text(std::string_view line) {
  EncodingScan scan;
  scan.Scan(line.data(), line.size(), 0);
  scan.EndLine();
  return scan.encoding() == Encoding::kUtf8;
}

// Facts of the bytes of any line read: an LF inside it, NUL bytes the
// reading dropped, a byte-order mark, characters that are not Shift-JIS
// (told once per file when they are UTF-8).
void Checker::CheckBytes(const TextLine& line, bool shift_jis) {
  if (!lf_reported_ && line.find('\n') != TextLine::npos) {
    lf_reported_ = true;
    Clued(Clue::kLfOnly, Line(), std::string(msg::kLfOnly.sjis) + " " + CrLfAdvice());
  }
  std::int64_t nuls = files_->NulsDropped(kInputChannel);
  if (nuls != nuls_seen_) {
    nuls_seen_ = nuls;
    Warn(Line(), std::string(msg::kNul.sjis));
  }
  std::string_view text = line;
  if (Line() == 1 && text.starts_with(kBom)) {
    Clued(Clue::kBom, 1, std::string(msg::kByteOrderMarkFound.sjis));
    text.remove_prefix(kBom.size());
  }
  if (utf8_reported_) return;  // its lines are not judged as Shift-JIS
  if (IsUtf8Text(text)) {
    utf8_reported_ = true;
    Warn(Line(), Utf8Advice());
  } else if (shift_jis && !IsShiftJis(text)) {
    Warn(Line(), std::string(msg::kNotShiftJis.sjis));
  }
}

std::string Checker::Utf8Advice() const {
  const Catalogue& texts = host_.Texts();
  if (!host_.HasPosixShell()) {
    return std::string(texts.Translate(
        "The file is in UTF-8, but korva98 reads Shift-JIS. Save it in your editor as Shift-JIS "
        "(ANSI) with CR LF line ends."));
  }
  return Sentence(texts.Translate("The file is in UTF-8, but korva98 reads Shift-JIS. This "
                                  "converts it and ends its lines in CR LF: %1$s"),
                  {Utf8FixCommand(file_name_)});
}

std::string Checker::CrLfAdvice() const {
  const Catalogue& texts = host_.Texts();
  if (!host_.HasPosixShell()) {
    return std::string(texts.Translate("Save it in your editor with CR LF line ends."));
  }
  return Sentence(texts.Translate("This ends every line in CR LF: %1$s"),
                  {CrLfFixCommand(file_name_)});
}

void Checker::ConfigLineRead(ConfigPlace place, const TextLine& line) {
  Judge();
  CheckBytes(line, place != ConfigPlace::kSearch);
  pending_ = {true, place, {Line(), line}, false};
  if (place == ConfigPlace::kPlaceholder && !TrimBlanks(line).empty() && TrimBlanks(line).size() != line.size()) {
    Warn(Line(), Join({Quote(line), msg::kPlaceholderBlanks.sjis}));
  }
}

void Checker::BlockFound() {
  block_name_ = pending_.spot;
  candidates_.Opened(CauseCandidates::Depth::kPart, block_name_.line);
  if (!IsShiftJis(block_name_.text)) Warn(block_name_.line, std::string(msg::kNotShiftJis.sjis));
  pending_.held = false;
}

void Checker::KeyEnded(ConfigPlace place) {
  pending_.ended = true;
  if (place == ConfigPlace::kBlock) {
    Judge();
    JudgeLoadedBlock();
  }
}

void Checker::DefSignFound() {
  def_sign_seen_ = true;
}

void Checker::SectionOpened(SectionKind kind, int number) {
  // The header is the current line: the line read last.
  Spot header = pending_.spot;
  candidates_.Opened(CauseCandidates::Depth::kSection, header.line);
  SectionsSeen& seen = Seen(kind);
  auto [first, inserted] = seen.first.try_emplace(number, header);
  if (!inserted) {
    Warn(header.line, Join({Quote(header.text), msg::kIs.sjis, Number(first->second.line),
                            msg::kAlsoAtLine.sjis}));
  }
  seen.latest[number] = header;
  seen.last = header;
  seen.last_number = number;
  seen.highest_number = std::max(seen.highest_number, number);
}

void Checker::EntryOpened(int, int) {
  candidates_.Opened(CauseCandidates::Depth::kEntry, Line());
}

void Checker::Slipped(const Slip& slip) {
  std::string text = SlipText(slip);
  switch (slip.kind) {
    case Slip::Kind::kNotBlockName:
      return Clued(Clue::kBlockName, slip.line_number, std::move(text));
    case Slip::Kind::kNotHeader:
    case Slip::Kind::kFourthSignLine:
      return Warn(slip.line_number, std::move(text));
    case Slip::Kind::kNotKey:
      // A block's "END" not taken leaves the block running to the file's
      // end; a DEF_SIGN not taken changes no block's end.
      if (slip.place == ConfigPlace::kBlock && slip.key != kBlockEnd.name) {
        return Warn(slip.line_number, std::move(text));
      }
      break;
    case Slip::Kind::kKeyAsText:
    case Slip::Kind::kEndAfterThreeLines:
    case Slip::Kind::kEndAsEntryHeader:
      break;
  }
  Clued(Clue::kKeySlip, slip.line_number, std::move(text));
}

void Checker::OtherBlockFound(int line_number, const TextLine& name) {
  if (other_blocks_.size() < kBlocksListed) other_blocks_.push_back({line_number, name});
}

void Checker::Rejected(const Rejection& why) {
  // Loading stops at the line read last: it was not taken for anything.
  pending_.held = false;
  // A block may lie behind a 0x1A, where korva.cfg is not read.
  CheckEndMark();
  const Spot header = {why.line_number, why.line};
  std::string_view kind;
  switch (why.kind) {
    case Rejection::Kind::kNone:
      return;
    case Rejection::Kind::kNoBlock:
      ListBlocks();
      if (!MarkCause(Clue::kCapacity, Findings::kNoFile) && !MarkCause(Clue::kLfOnly, file_) &&
          !MarkCause(Clue::kBom, file_)) {
        MarkCause(Clue::kBlockName, file_);
      }
      return;
    case Rejection::Kind::kSignBeyondCapacity:
      Error(header.line, Join({Quote(header.text), msg::kAboveCapacity.sjis,
                               Number(block_ ? block_->SignCapacity() : 0), msg::kExceeds.sjis}));
      MarkCause(Clue::kCapacity, Findings::kNoFile);
      return;
    case Rejection::Kind::kEntryNumberOutOfRange:
      return (void)Error(header.line, Join({msg::kEntryHeaderWord.sjis, Quote(header.text),
                                            msg::kOutsideEntries.sjis}));
    case Rejection::Kind::kBlockCutOff:
      kind = msg::kBlockWord.sjis;
      break;
    case Rejection::Kind::kSectionCutOff:
      kind = msg::kSectionKind.sjis;
      break;
    case Rejection::Kind::kEntryCutOff:
      kind = msg::kEntryKind.sjis;
      break;
  }
  Error(header.line, Join({Quote(header.text), msg::kStartsA.sjis, kind, msg::kCutOff.sjis}));
  MarkCauseOfCutOff(file_, header.line);
}

// Judges the line read last once the loader has shown what it made of it.
void Checker::Judge() {
  if (!pending_.held) return;
  pending_.held = false;
  const Spot& spot = pending_.spot;
  // One name per section; blanks inside it, full-width ones too, look
  // like a second.
  if (pending_.place != ConfigPlace::kLine || pending_.ended) return;
  if (const std::string half = HalfWidth(spot.text);
      TrimBlanks(half).find(' ') != std::string_view::npos) {
    Warn(spot.line, Join({Quote(spot.text), msg::kBlankInName.sjis}));
  }
}

// The block as loaded: what a run will draw from it.
void Checker::JudgeLoadedBlock() {
  if (!block_) return;
  if (!def_sign_seen_) Warn(block_name_.line, std::string(msg::kNoDefSign.sjis));
  for (SectionKind kind : {SectionKind::kSign, SectionKind::kBoard, SectionKind::kLine}) {
    const SectionsSeen& seen = Seen(kind);
    if (seen.last_number != seen.highest_number) {
      Warn(seen.last.line,
           Join({Quote(seen.last.text), msg::kLastSection.sjis,
                 Quote(seen.first.at(seen.highest_number).text), msg::kUnused.sjis}));
    }
  }
  const ConfigBlock& block = *block_;
  if (block.LastSign == 0) {
    Warn(block_name_.line, std::string(msg::kNoSignSection.sjis));
  } else {
    for (auto [first, last] : EmptyRuns(block.SignTable, block.LastSign)) {
      std::string rows = "SIGN_" + TwoDigits(first);
      if (last != first) rows += Join({msg::kRangeMark.sjis, "SIGN_", TwoDigits(last)});
      Warn(Seen(SectionKind::kSign).last.line, rows + std::string(msg::kGap.sjis));
    }
  }
  const SectionsSeen& boards = Seen(SectionKind::kBoard);
  for (int section = 1; section <= block.LastBoard; ++section) {
    auto header = boards.latest.find(section);
    if (header == boards.latest.end()) continue;
    const auto& entries = block.BoardTable.entries[static_cast<std::size_t>(section)];
    int count = std::max(block.BoardTable.last_entry[static_cast<std::size_t>(section)], 1);
    for (auto [first, last] : EmptyRuns(entries, count)) {
      std::string numbers = TwoDigits(first);
      if (last != first) numbers += Join({msg::kRangeMark.sjis, TwoDigits(last)});
      Warn(header->second.line,
           Join({Quote(header->second.text), msg::kEntryOf.sjis, numbers, msg::kGap.sjis}));
    }
  }
}

// No block for the base name: the blocks there are, and one that was
// probably meant.
void Checker::ListBlocks() {
  std::string text = Join({msg::kBlockWord.sjis, Quote(base_), msg::kIsMissing.sjis});
  if (other_blocks_.empty()) {
    text += msg::kNoBlocks.sjis;
  } else {
    text += msg::kBlocksFound.sjis;
    for (const Spot& name : other_blocks_) text += Quote(name.text);
    text += msg::kCloseParen.sjis;
  }
  Error(Findings::kNoLine, text);
}

// Inside a body: the placeholders a run replaces, and lines that were
// probably meant to end the body.
void Checker::MessageLineRead(const TextLine& line) {
  CheckBytes(line, true);
  if (!in_body_) return;
  if (block_ && line == block_->PlaceholderLine) ++placeholders_seen_;
  const std::string half = HalfWidth(line);
  if (EqualIgnoringCase(line, "/ES") || !EqualIgnoringCase(TrimBlanks(half), "/ES")) return;
  std::string_view reason = half != line && TrimBlanks(half).size() == half.size()
                                ? msg::kReasonFullWidth.sjis
                                : msg::kReasonBlanks.sjis;
  Clued(Clue::kBodyEnd, Line(), NotTheKey(line, "/ES", reason, msg::kBodyGoesOn.sjis));
}

void Checker::BodyStarted(const TextLine&) {
  body_header_ = {Line(), {}};
  candidates_.Opened(CauseCandidates::Depth::kPart, body_header_.line);
  in_body_ = true;
}

void Checker::BodyEnded() {
  body_header_ = {};
  in_body_ = false;
}

void Checker::CheckEndMark() {
  int end_mark = files_->EndMarkLineWithTextAfter(kInputChannel);
  if (end_mark != 0) Warn(end_mark, std::string(msg::kAfterEndMark.sjis));
}

void Checker::MessagesDone() {
  messages_done_ = true;
  if (placeholders_seen_ == 0 && block_) {
    Warn(Findings::kNoLine, NoPlaceholderText(block_->PlaceholderLine));
  }
}

// A read that found no byte left (62): what the run was reading.
void Checker::ExplainPastEnd() {
  if (Line() == 0) return (void)Error(Findings::kNoLine, std::string(msg::kEmptyFile.sjis));
  if (ReadingMessages()) {
    if (body_header_.line != 0)
      return (void)Error(body_header_.line, std::string(msg::kBodyCutOff.sjis));
    return (void)Error(Line(), ErrorMessage(err::kInputPastEnd));
  }
  // The line read last, judged or not.
  const Spot& last = pending_.spot;
  if (pending_.place == ConfigPlace::kPlaceholder) {
    return (void)Error(last.line, std::string(msg::kPlaceholderLast.sjis));
  }
  if (pending_.place == ConfigPlace::kEntryHeader) {
    // An "END" there is the block's, read as an entry header since no
    // BOARD_END closed the section before it.
    if (!pending_.ended && EqualIgnoringCase(TrimBlanks(last.text), "END")) {
      return (void)Error(last.line, Join({Quote(last.text), msg::kNoBoardEnd.sjis}));
    }
    return (void)Error(last.line, pending_.ended
                                      ? Join({Quote(last.text), msg::kIsLastLine62.sjis})
                                      : Join({msg::kEntryHeaderWord.sjis, Quote(last.text),
                                              msg::kIsLastLine62.sjis}));
  }
  Error(last.line, ErrorMessage(err::kInputPastEnd));
}

// A reading stopped for what it met: a NUL, text after 0x1A, or an
// encoding that clashes with the other file's. The finding is where the
// failure's detail says, in the file it names.
void Checker::ExplainRefusal(const ReadRefusal& refusal, const FatalError& error) {
  const int file = refusal.file == config_name_ ? config_file_ : file_;
  findings_.Add(file, refusal.line, Severity::kError,
                error.Detail(host_.Texts()) + ErrorCodeMark(error.code()));
}

void Checker::Failed(const FatalError& error) {
  pending_.held = false;
  const bool reading = files_ && !messages_done_;
  if (reading && files_->LastRefusal()) return ExplainRefusal(*files_->LastRefusal(), error);
  if (reading) CheckEndMark();
  if (reading && error.code() == err::kInputPastEnd) {
    ExplainPastEnd();
    if (!MarkCause(Clue::kLfOnly, file_)) {
      if (ReadingMessages()) {
        MarkCause(Clue::kBodyEnd, file_, body_header_.line);
      } else {
        MarkCause(Clue::kKeySlip, file_, block_name_.line);
      }
    }
    return;
  }
  if (reading && error.code() == err::kIllegalArgument && Line() != 0) {
    Error(Line(), std::string(msg::kLongLine.sjis));
    MarkCause(Clue::kLfOnly, file_);
    return;
  }
  Error(Findings::kNoLine, ErrorMessage(error.code()));
}

std::string_view LfOnlyText() { return msg::kLfOnly.sjis; }

std::string NoPlaceholderText(std::string_view placeholder) {
  // Without DEF_SIGN the placeholder is the empty line.
  if (placeholder.empty()) return std::string(msg::kNoEmptyLine.sjis);
  return Join({msg::kNoPlaceholderStart.sjis, Quote(placeholder), msg::kNoPlaceholderEnd.sjis});
}

}  // namespace korva
