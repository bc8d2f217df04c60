#include "check/check.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "config/config_block.h"
#include "config/loader.h"
#include "text/encoding.h"
#include "text/messages.h"
#include "text/number.h"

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

bool IsBlankAt(std::string_view line, std::size_t pos) {
  if (line[pos] == ' ' || line[pos] == '\t') return true;
  return CharWidthAt(line, pos) == 2 && line.substr(pos, 2) == "\x81\x40";  // full-width blank
}

// The line without half-width, full-width blanks and TABs at either end.
std::string_view Trim(std::string_view line) {
  std::size_t start = 0;
  std::size_t end = 0;  // after the last character that is not blank
  for (std::size_t pos = 0; pos < line.size(); pos += CharWidthAt(line, pos)) {
    if (IsBlankAt(line, pos)) {
      if (end == 0 && start == pos) start = pos + CharWidthAt(line, pos);
    } else {
      end = pos + CharWidthAt(line, pos);
    }
  }
  return end <= start ? std::string_view() : line.substr(start, end - start);
}

// Full-width digits, letters and blanks as their half-width forms, for
// telling that ＭＡＩＬ was meant as MAIL.
std::string HalfWidth(std::string_view line) {
  std::string half;
  for (std::size_t pos = 0; pos < line.size(); pos += CharWidthAt(line, pos)) {
    if (CharWidthAt(line, pos) == 1) {
      half.push_back(line[pos]);
      continue;
    }
    auto lead = static_cast<unsigned char>(line[pos]);
    auto second = static_cast<unsigned char>(line[pos + 1]);
    if (lead == 0x82 && second >= 0x4F && second <= 0x58) {
      half.push_back(static_cast<char>('0' + (second - 0x4F)));
    } else if (lead == 0x82 && second >= 0x60 && second <= 0x79) {
      half.push_back(static_cast<char>('A' + (second - 0x60)));
    } else if (lead == 0x82 && second >= 0x81 && second <= 0x9A) {
      half.push_back(static_cast<char>('a' + (second - 0x81)));
    } else if (lead == 0x81 && second == 0x40) {
      half.push_back(' ');
    } else if (lead == 0x81 && second == 0x51) {
      half.push_back('_');
    } else {
      half.append(line.substr(pos, 2));
    }
  }
  return half;
}

// Whether one substitution, insertion, deletion or swap of two neighbours
// turns a into b (a != b).
bool OneEditApart(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  if (a.size() == b.size()) {
    if (a.substr(i + 1) == b.substr(i + 1)) return true;  // substitution
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
           a.substr(i + 2) == b.substr(i + 2);  // swap
  }
  return a.substr(i) == b.substr(i + 1);  // insertion
}

// How a line that was not taken for `key` may still have meant it.
std::string_view Resemblance(std::string_view line, std::string_view key) {
  if (line == key) return {};
  std::string_view trimmed = Trim(line);
  if (trimmed.size() != line.size() && EqualIgnoringCase(trimmed, key))
    return msg::kReasonBlanks.sjis;
  if (EqualIgnoringCase(line, key)) return msg::kReasonCase.sjis;
  if (std::string half = HalfWidth(line); half != line && EqualIgnoringCase(Trim(half), key)) {
    return msg::kReasonFullWidth.sjis;
  }
  TextLine upper = UpperCase(trimmed);
  // Short keys only count a slip that keeps their first letter.
  bool long_enough = key.size() >= 6 || (upper.size() >= 3 && upper[0] == key[0]);
  if (long_enough && OneEditApart(upper, key)) return msg::kReasonSpelling.sjis;
  return {};
}

struct HeaderPrefix {
  std::string_view prefix;
  int highest;
  std::string_view range;
};

// The highest numbers are the block's limits; the texts name them.
constexpr HeaderPrefix kHeaderPrefixes[] = {
    {"SIGN_", kSignSections, msg::kReasonSignRange.sjis},
    {"BOARD_", kBoardSections, msg::kReasonBoardRange.sjis},
    {"LINE_", kLineSlots, msg::kReasonLineRange.sjis},
};
static_assert(kSignSections == 99 && kBoardSections == 20 && kLineSlots == 10,
              "msg::kReasonSignRange, kReasonBoardRange and kReasonLineRange name the limits");
static_assert(kBoardEntries == 20, "msg::kOutsideEntries names the entry numbers");

// A line that looks like a section header it is not: the prefix misspelt,
// another number of digits, a number beyond the range, blanks around it.
// Returns the key it looks like ("SIGN_nn") and why it is not one, or an
// empty key.
std::pair<std::string, std::string_view> HeaderResemblance(std::string_view written) {
  // Full-width letters, digits or underscore are judged as their half-width
  // forms, and are the reason when those are right.
  const std::string half = HalfWidth(written);
  std::string_view line = half;
  const bool full_width = half != written;
  std::string_view trimmed = Trim(line);
  TextLine upper = UpperCase(trimmed);
  std::size_t digits = upper.size();
  while (digits > 0 && upper[digits - 1] >= '0' && upper[digits - 1] <= '9') --digits;
  if (digits == upper.size() || digits < 4) return {};
  std::string_view head = std::string_view(upper).substr(0, digits);
  std::string_view number = std::string_view(upper).substr(digits);
  for (const HeaderPrefix& header : kHeaderPrefixes) {
    if (head != header.prefix && !OneEditApart(head, header.prefix)) continue;
    std::string key = std::string(header.prefix) + "nn";
    if (head != header.prefix) return {key, msg::kReasonSpelling.sjis};
    if (number.size() != 2) return {key, msg::kReasonDigits.sjis};
    int n = (number[0] - '0') * 10 + (number[1] - '0');
    if (n < 1 || n > header.highest) return {key, header.range};
    if (trimmed.size() != line.size()) return {key, msg::kReasonBlanks.sjis};
    if (full_width) return {key, msg::kReasonFullWidth.sjis};
    return {};
  }
  return {};
}

// 「LINE」は KEY ではありません（REASON）。EFFECT
std::string NotTheKey(std::string_view line, std::string_view key, std::string_view reason,
                      std::string_view effect) {
  return Join(
      {Quote(line), msg::kIs.sjis, key, msg::kIsNot.sjis, reason, msg::kReasonEnd.sjis, effect});
}

// The keys a block line can be, in the order a slip is looked for.
constexpr std::string_view kBlockKeys[] = {"END", "DEF_SIGN"};

// Lines that are keys somewhere in a block: stored as text, they are
// probably a key where the loader did not expect one.
constexpr std::string_view kAnyKeys[] = {"END", "DEF_SIGN", "SIGN_END", "BOARD_END", "LINE_END"};

// A key, or a line that looks like a section header ("SIGN_2").
bool IsSomeKey(std::string_view line) {
  std::string_view trimmed = Trim(line);
  for (std::string_view key : kAnyKeys) {
    if (EqualIgnoringCase(trimmed, key)) return true;
  }
  TextLine upper = UpperCase(trimmed);
  for (const HeaderPrefix& header : kHeaderPrefixes) {
    if (upper.size() == header.prefix.size() + 2 && upper.starts_with(header.prefix) &&
        std::isdigit(static_cast<unsigned char>(upper[upper.size() - 2])) &&
        std::isdigit(static_cast<unsigned char>(upper.back()))) {
      return true;
    }
  }
  return !HeaderResemblance(line).first.empty();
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

}  // namespace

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

void Checker::Reading(const TextLine& name, const LineFiles& files) {
  Judge();
  files_ = &files;
  file_ = findings_.AddFile(name);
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
    Clued(Clue::kLfOnly, Line(), std::string(msg::kLfOnly.sjis));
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
    Warn(Line(), std::string(msg::kUtf8File.sjis));
  } else if (shift_jis && !IsShiftJis(text)) {
    Warn(Line(), std::string(msg::kNotShiftJis.sjis));
  }
}

void Checker::ConfigLineRead(ConfigPlace place, const TextLine& line) {
  Judge();
  CheckBytes(line, place != ConfigPlace::kSearch);
  pending_ = {true, place, {Line(), line}, false, false};
  if (place == ConfigPlace::kPlaceholder && !Trim(line).empty() && Trim(line).size() != line.size()) {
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
  pending_.taken = true;
  if (place == ConfigPlace::kBlock) {
    Judge();
    JudgeLoadedBlock();
  }
}

void Checker::DefSignFound() {
  pending_.taken = true;
  def_sign_seen_ = true;
}

void Checker::SectionOpened(SectionKind kind, int number) {
  if (pending_.place == ConfigPlace::kBlock) pending_.taken = true;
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
  if (kind == SectionKind::kBoard) previous_entry_lines_ = 0;
  overflowing_sign_ = {};
}

void Checker::EntryOpened(int, int) {
  candidates_.Opened(CauseCandidates::Depth::kEntry, Line());
  previous_entry_lines_ = entry_lines_;
  entry_lines_ = 0;
}

void Checker::SignSectionFull() { overflowing_sign_ = Seen(SectionKind::kSign).last; }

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
      // The file's last line was read but not looked at; what a block
      // line there may have meant ("ENDD") is worth telling all the same.
      if (pending_.place == ConfigPlace::kBlock) {
        pending_.held = true;
        Judge();
      }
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
  switch (pending_.place) {
    case ConfigPlace::kBlock:
      if (!pending_.taken) JudgeBlockLine(spot);
      if (pending_.taken) overflowing_sign_ = {};
      return;
    case ConfigPlace::kSign:
      if (!pending_.ended) JudgeStoredLine(spot, "SIGN_END", msg::kStoredSign.sjis);
      return;
    case ConfigPlace::kEntryHeader:
      if (!pending_.ended) JudgeEntryHeader(spot);
      return;
    case ConfigPlace::kEntry:
      if (!pending_.ended) {
        ++entry_lines_;
        JudgeStoredLine(spot, "END", msg::kStoredEntry.sjis);
      }
      return;
    case ConfigPlace::kLine:
      if (pending_.ended) return;
      JudgeStoredLine(spot, "LINE_END", msg::kStoredName.sjis);
      // One name per section; blanks inside it, full-width ones too, look
      // like a second.
      if (const std::string half = HalfWidth(spot.text); Trim(half).find(' ') != std::string_view::npos) {
        Warn(spot.line, Join({Quote(spot.text), msg::kBlankInName.sjis}));
      }
      return;
    case ConfigPlace::kSearch:
    case ConfigPlace::kPlaceholder:
      return;
  }
}

// A block line that is neither "END", DEF_SIGN nor a header is ignored.
void Checker::JudgeBlockLine(const Spot& spot) {
  if (!overflowing_sign_.text.empty()) {
    if (spot.text == "SIGN_END") {  // harmless after a third line
      overflowing_sign_ = {};
      return;
    }
    if (!spot.text.empty()) {
      Warn(spot.line, std::string(msg::kFourthSignLine.sjis));
      overflowing_sign_ = {};
      return;
    }
  }
  for (std::string_view key : kBlockKeys) {
    std::string_view reason = Resemblance(spot.text, key);
    if (reason.empty()) continue;
    // A block's "END" not taken leaves the block running to the file's end.
    if (key == "END")
      return Clued(Clue::kKeySlip, spot.line,
                   NotTheKey(spot.text, key, reason, msg::kSkipped.sjis));
    Warn(spot.line, NotTheKey(spot.text, key, reason, msg::kSkipped.sjis));
    return;
  }
  std::string text = IgnoredHeaderText(spot.text);
  if (!text.empty()) Warn(spot.line, std::move(text));
}

// A line stored as text where `closing_key` would have closed the section.
void Checker::JudgeStoredLine(const Spot& spot, std::string_view closing_key,
                              std::string_view effect) {
  std::string_view reason = Resemblance(spot.text, closing_key);
  if (!reason.empty()) {
    return Clued(Clue::kKeySlip, spot.line, NotTheKey(spot.text, closing_key, reason, effect));
  }
  if (IsSomeKey(spot.text)) {
    Clued(Clue::kKeySlip, spot.line,
          Join({Quote(spot.text), msg::kIsStored.sjis, effect, msg::kOpenParen.sjis, closing_key,
                msg::kBeforeClose.sjis}));
  }
}

// An entry header, where "BOARD_END" would have closed the section.
void Checker::JudgeEntryHeader(const Spot& spot) {
  if (EqualIgnoringCase(Trim(spot.text), "END")) {
    Clued(Clue::kKeySlip, spot.line,
          previous_entry_lines_ == 3
              ? Join({Quote(spot.text), msg::kAfterThreeLines.sjis})
              : Join({Quote(spot.text), msg::kIsStored.sjis, msg::kReadAsEntryHeader.sjis}));
    return;
  }
  std::string_view reason = Resemblance(spot.text, "BOARD_END");
  if (!reason.empty()) {
    Clued(Clue::kKeySlip, spot.line,
          NotTheKey(spot.text, "BOARD_END", reason, msg::kReadAsEntryHeader.sjis));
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

namespace {

// Whether the lines after a candidate name line read as a block: the
// first of them is taken for a key, and the block ends with its "END".
class BlockProbe final : public LoadObserver {
 public:
  explicit BlockProbe(const LineFiles& files) : files_(files) {}

  bool first_line_is_key() const { return first_line_is_key_; }
  int end_line() const { return end_line_; }

  void ConfigLineRead(ConfigPlace place, const TextLine&) override {
    if (place == ConfigPlace::kBlock) ++block_lines_;
  }
  void DefSignFound() override { Taken(); }
  void SectionOpened(SectionKind, int) override { Taken(); }
  void KeyEnded(ConfigPlace place) override {
    if (place != ConfigPlace::kBlock) return;
    Taken();
    end_line_ = files_.LineNumber(kInputChannel);
  }

 private:
  void Taken() {
    if (block_lines_ == 1) first_line_is_key_ = true;
  }

  const LineFiles& files_;
  int block_lines_ = 0;
  bool first_line_is_key_ = false;
  int end_line_ = 0;
};

// The blocks of korva.cfg, told apart from the comments around them by the
// loader itself: a line is a block's name when the loader, reading on from
// it, takes the next line for a key and comes to the block's "END".
// Each candidate is read from the start of the file again; korva.cfg is
// small.
std::vector<std::pair<int, TextLine>> ListBlockNames(Host& host, const TextLine& config_name) {
  std::vector<std::pair<int, TextLine>> names;
  int next = 1;  // the first line not inside a block found
  for (;;) {
    bool candidate_read = false;
    try {
      LineFiles files(host);
      files.OpenInput(config_name, kInputChannel);
      TextLine line;
      for (int skipped = 1; skipped < next; ++skipped) files.ReadLine(kInputChannel, line);
      if (files.AtEnd(kInputChannel)) return names;
      files.ReadLine(kInputChannel, line);
      candidate_read = true;
      ++next;
      ConfigBlock scratch(kSignSections);
      BlockProbe probe(files);
      if (!files.AtEnd(kInputChannel) &&
          LoadBlockAfterName(files, scratch, &probe) == LoadResult::kLoaded &&
          probe.first_line_is_key()) {
        names.push_back({next - 1, line});
        next = probe.end_line() + 1;
      }
    } catch (const FatalError&) {
      // Read as a block, the lines after this one run past the end: it is
      // no block's name.
      if (!candidate_read) return names;
    }
  }
}

}  // namespace

// No block for the base name: the blocks there are, and one that was
// probably meant.
void Checker::ListBlocks() {
  std::vector<Spot> names;
  for (auto& [line, text] : ListBlockNames(host_, config_name_)) names.push_back({line, text});
  std::string text = Join({msg::kBlockWord.sjis, Quote(base_), msg::kIsMissing.sjis});
  if (names.empty()) {
    text += msg::kNoBlocks.sjis;
  } else {
    text += msg::kBlocksFound.sjis;
    for (const Spot& name : names) text += Quote(name.text);
    text += msg::kCloseParen.sjis;
  }
  Error(Findings::kNoLine, text);
  for (const Spot& name : names) {
    std::string_view reason;
    std::string_view trimmed = Trim(name.text);
    if (EqualIgnoringCase(trimmed, base_)) {
      reason = msg::kReasonBlanks.sjis;
    } else if (std::size_t dot = trimmed.find('.');
               dot != std::string_view::npos && EqualIgnoringCase(trimmed.substr(0, dot), base_)) {
      reason = msg::kReasonExtension.sjis;
    } else if (EqualIgnoringCase(Trim(HalfWidth(name.text)), base_)) {
      reason = msg::kReasonFullWidth.sjis;
    } else if (base_.size() >= 4 && OneEditApart(UpperCase(trimmed), UpperCase(base_))) {
      reason = msg::kReasonSpelling.sjis;
    }
    if (!reason.empty()) {
      Clued(Clue::kBlockName, name.line,
            NotTheKey(name.text, base_, reason, msg::kNotBlockName.sjis));
    }
  }
}

// Inside a body: the placeholders a run replaces, and lines that were
// probably meant to end the body.
void Checker::MessageLineRead(const TextLine& line) {
  CheckBytes(line, true);
  if (!in_body_) return;
  if (block_ && line == block_->PlaceholderLine) ++placeholders_seen_;
  const std::string half = HalfWidth(line);
  if (EqualIgnoringCase(line, "/ES") || !EqualIgnoringCase(Trim(half), "/ES")) return;
  std::string_view reason = half != line && Trim(half).size() == half.size()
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
    if (!pending_.ended && EqualIgnoringCase(Trim(last.text), "END")) {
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

std::string IgnoredHeaderText(std::string_view line) {
  auto [key, reason] = HeaderResemblance(line);
  return key.empty() ? std::string() : NotTheKey(line, key, reason, msg::kSkipped.sjis);
}

std::string_view LfOnlyText() { return msg::kLfOnly.sjis; }

std::string NoPlaceholderText(std::string_view placeholder) {
  // Without DEF_SIGN the placeholder is the empty line.
  if (placeholder.empty()) return std::string(msg::kNoEmptyLine.sjis);
  return Join({msg::kNoPlaceholderStart.sjis, Quote(placeholder), msg::kNoPlaceholderEnd.sjis});
}

}  // namespace korva
