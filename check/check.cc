#include "check/check.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "check/contents_failure.h"
#include "check/fix_command.h"
#include "config/config_block.h"
#include "config/keys.h"
#include "config/loader.h"
#include "ground/byte_order_mark.h"
#include "ground/sjis.h"
#include "host/catalogue.h"
#include "lines/encoding.h"
#include "text/command_tail.h"
#include "text/fatal_error.h"
#include "text/number.h"
#include "text/sentence.h"

namespace korva {
namespace {

constexpr std::size_t kQuotedBytes = 64;

// A line as written, in the quotes of the user's language so that blanks
// show: a TAB is shown as \t and any other control byte as \xNN, as is a
// leading byte-order mark, and a long line is cut at a character.
std::string Quote(const Catalogue& texts, std::string_view line) {
  std::string quoted;
  std::size_t pos = 0;
  // The byte-order mark is no character of Shift-JIS: shown as its bytes.
  if (StartsWithByteOrderMark(line)) {
    quoted += kByteOrderMarkEscaped;
    pos = kByteOrderMark.size();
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
  // TRANSLATORS: a line of korva.cfg or of the message file, quoted as
  // written.
  return Sentence(texts.Translate("\"%1$s\""), {quoted});
}

std::string Number(int n) { return std::to_string(n); }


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

// "LINE is not KEY (why).": the sentence for a line like a key (by
// `likeness`) that was not taken for it.
const char* NotTheKeyId(Likeness likeness, const HeaderPrefix* header) {
  switch (likeness) {
    case Likeness::kNone:
      break;
    case Likeness::kCase:
      return N_("%1$s is not %2$s (the case of its letters differs).");
    case Likeness::kBlanks:
      return N_("%1$s is not %2$s (blanks before or after it).");
    case Likeness::kSpelling:
      return N_("%1$s is not %2$s (it is spelt otherwise).");
    case Likeness::kDigits:
      return N_("%1$s is not %2$s (the number has two digits).");
    case Likeness::kRange:
      if (header && header->kind == SectionKind::kBoard) {
        return N_("%1$s is not %2$s (the number is 01 to 20).");
      }
      if (header && header->kind == SectionKind::kLine) {
        return N_("%1$s is not %2$s (the number is 01 to 10).");
      }
      return N_("%1$s is not %2$s (the number is 01 to 99).");
    case Likeness::kFullWidth:
      return N_("%1$s is not %2$s (it is written in full-width characters).");
    case Likeness::kExtension:
      return N_("%1$s is not %2$s (no extension is written).");
  }
  return N_("%1$s is not %2$s.");
}

// What a line stored or read where it was does to the run, as a sentence
// of its own.
const char* EffectId(ConfigPlace place) {
  switch (place) {
    case ConfigPlace::kSign:
      return N_("It is stored as a line of the signature.");
    case ConfigPlace::kEntry:
      return N_("It is stored as a line of the entry.");
    case ConfigPlace::kLine:
      return N_("It is stored as a name to leave out.");
    case ConfigPlace::kEntryHeader:
      return N_("It is read as an entry header.");
    case ConfigPlace::kSearch:
      return N_("It does not name the block.");
    case ConfigPlace::kBlock:
    case ConfigPlace::kPlaceholder:
      break;
  }
  return N_("This line is skipped.");
}

// "LINE is stored as ... since it comes before KEY.": a key or header
// stored as text where it was read.
const char* KeyAsTextId(ConfigPlace place) {
  switch (place) {
    case ConfigPlace::kSign:
      return N_("%1$s is stored as a line of the signature, since it comes before %2$s.");
    case ConfigPlace::kEntry:
      return N_("%1$s is stored as a line of the entry, since it comes before %2$s.");
    case ConfigPlace::kLine:
      return N_("%1$s is stored as a name to leave out, since it comes before %2$s.");
    case ConfigPlace::kEntryHeader:
      return N_("%1$s is read as an entry header, since it comes before %2$s.");
    case ConfigPlace::kSearch:
    case ConfigPlace::kBlock:
    case ConfigPlace::kPlaceholder:
      break;
  }
  return N_("%1$s is skipped, since it comes before %2$s.");
}

// A line like `key` that was not taken for it, and what that does.
std::string NotTheKey(const Catalogue& texts, std::string_view line, std::string_view key,
                      const char* not_the_key_id, const char* effect_id) {
  return TwoSentences(texts, Sentence(texts.Translate(not_the_key_id), {Quote(texts, line), key}),
                      texts.Translate(effect_id));
}

}  // namespace

std::string SlipText(const Slip& slip, const Catalogue& texts) {
  switch (slip.kind) {
    case Slip::Kind::kNotKey:
    case Slip::Kind::kNotBlockName:
      return NotTheKey(texts, slip.line, slip.key, NotTheKeyId(slip.likeness, slip.header),
                       EffectId(slip.place));
    case Slip::Kind::kNotHeader:
      return NotTheKey(texts, slip.line, std::string(slip.header->prefix) + "nn",
                       NotTheKeyId(slip.likeness, slip.header), EffectId(slip.place));
    case Slip::Kind::kKeyAsText:
      return Sentence(texts.Translate(KeyAsTextId(slip.place)), {Quote(texts, slip.line), slip.key});
    case Slip::Kind::kEndAfterThreeLines:
      return Sentence(texts.Translate("%1$s comes after an entry of three lines, so it is read as "
                                      "an entry header."),
                      {Quote(texts, slip.line)});
    case Slip::Kind::kEndAsEntryHeader:
      return Sentence(texts.Translate("%1$s is read as an entry header."), {Quote(texts, slip.line)});
    case Slip::Kind::kFourthSignLine:
      return std::string(
          texts.Translate("A signature has three lines at most, so this line is not used."));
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
  if (Leads(clue)) LeadWith(clue, file, *cause);
  return true;
}

void Checker::NoteFollowOn(Clue clue, int file) {
  const CauseCandidates::Candidate* cause = candidates_.First(static_cast<int>(clue), file, 0);
  if (cause) LeadWith(clue, file, *cause);
}

// The line ends, the capacity and the byte-order mark explain what they
// lead to whole: the finding that follows from one says so.
bool Checker::Leads(Clue clue) {
  return clue == Clue::kCapacity || clue == Clue::kLfOnly || clue == Clue::kBom;
}

void Checker::LeadWith(Clue clue, int file, const CauseCandidates::Candidate& cause) {
  const Catalogue& texts = T();
  const std::string note =
      clue == Clue::kCapacity
          ? std::string(texts.Translate("(This follows from the capacity.)"))
          : Sentence(texts.Translate("(This follows from line %1$s.)"), {Number(cause.line)});
  findings_.LeadWith(file, cause.line, cause.text, note, texts);
}

// A file without CR is one line, and cuts off whatever it holds; else the
// first key that was not taken in what was cut off.
void Checker::MarkCauseOfCutOff(int file, int from_line) {
  if (!MarkCause(Clue::kLfOnly, file)) MarkCause(Clue::kKeySlip, file, from_line);
}

// The capacity is the first two bytes of the tail and the file name starts
// at the fourth (text/command_tail.h): "5 MAIL.TXT" is capacity 5 for the
// file "AIL.TXT".
void Checker::CommandRead(const TextLine& tail) {
  if (CapacityFillsItsPlace(tail)) return;
  const std::string_view written = std::string_view(tail).substr(0, tail.find(' '));
  const Catalogue& texts = T();
  const std::string file = Quote(texts, FileArgumentPart(tail));
  if (written.size() == 1 && written[0] >= '0' && written[0] <= '9') {
    return Clued(Clue::kCapacity, Findings::kNoLine,
                 Sentence(texts.Translate("The capacity is written with two characters (%2$s, not "
                                          "%1$s). The file name starts at the fourth character, "
                                          "and is %3$s now."),
                          {Quote(texts, written), Quote(texts, "0" + std::string(written)), file}));
  }
  Clued(Clue::kCapacity, Findings::kNoLine,
        Sentence(texts.Translate("The capacity is written with two characters (01 to 99). The "
                                 "file name starts at the fourth character, and is %1$s now."),
                 {file}));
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
void Checker::CheckBytes(std::string_view line, bool shift_jis) {
  if (!lf_reported_ && line.find('\n') != std::string_view::npos) {
    lf_reported_ = true;
    // A UTF-8 file gets the command that converts it too: one command
    // mends both, where the CR LF half alone would leave the next run to
    // find the UTF-8.
    const std::string_view body =
        StartsWithByteOrderMark(line) ? line.substr(kByteOrderMark.size()) : line;
    const bool utf8 = body.size() != line.size() || IsUtf8Text(body);
    if (utf8) utf8_reported_ = true;
    Clued(Clue::kLfOnly, Line(),
          TwoSentences(T(),
                       T().Translate("The lines end in LF alone, and without CR the file is not "
                                     "split into lines."),
                       utf8 ? Utf8Advice(host_, file_name_) : CrLfAdvice(host_, file_name_)));
  }
  std::int64_t nuls = files_->NulsDropped(kInputChannel);
  if (nuls != nuls_seen_) {
    nuls_seen_ = nuls;
    Warn(Line(), std::string(T().Translate("The line holds NUL characters, which are dropped.")));
  }
  std::string_view text = line;
  if (Line() == 1 && StartsWithByteOrderMark(text)) {
    Clued(Clue::kBom, 1,
          std::string(T().Translate(
              "The file starts with a UTF-8 byte-order mark. Save it without one.")));
    text.remove_prefix(kByteOrderMark.size());
  }
  if (utf8_reported_) return;  // its lines are not judged as Shift-JIS
  if (IsUtf8Text(text)) {
    utf8_reported_ = true;
    Warn(Line(), Utf8Advice(host_, file_name_));
  } else if (shift_jis && !IsValidShiftJis(text)) {
    Warn(Line(), NotShiftJisText());
  }
}

std::string Checker::NotShiftJisText() const {
  return std::string(T().Translate("The line holds characters that are not Shift-JIS."));
}

std::string Utf8Advice(const Host& host, std::string_view file) {
  const Catalogue& texts = host.Texts();
  if (!host.HasPosixShell()) {
    return std::string(texts.Translate(
        "The file is in UTF-8, but korva98 reads Shift-JIS. Save it in your editor as Shift-JIS "
        "(ANSI) with CR LF line ends."));
  }
  return Sentence(texts.Translate("The file is in UTF-8, but korva98 reads Shift-JIS. This "
                                  "converts it and ends its lines in CR LF: %1$s"),
                  {Utf8FixCommand(file)});
}

std::string CrLfAdvice(const Host& host, std::string_view file) {
  const Catalogue& texts = host.Texts();
  if (!host.HasPosixShell()) {
    return std::string(texts.Translate("Save it in your editor with CR LF line ends."));
  }
  return Sentence(texts.Translate("This ends every line in CR LF: %1$s"),
                  {CrLfFixCommand(file)});
}

void Checker::ConfigLineRead(ConfigPlace place, const TextLine& line) {
  Judge();
  CheckBytes(line, place != ConfigPlace::kSearch);
  pending_ = {true, place, {Line(), line}, false};
  if (place == ConfigPlace::kPlaceholder && !TrimBlanks(line).empty() && TrimBlanks(line).size() != line.size()) {
    Warn(Line(), Sentence(T().Translate("%1$s has blanks before or after it. A line of a body is "
                                        "replaced only when it is the same, blanks included."),
                          {Quote(T(), line)}));
  }
}

void Checker::BlockFound() {
  block_name_ = pending_.spot;
  candidates_.Opened(CauseCandidates::Depth::kPart, block_name_.line);
  if (!IsValidShiftJis(block_name_.text)) Warn(block_name_.line, NotShiftJisText());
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
    Warn(header.line,
         Sentence(T().Translate("%1$s is at line %2$s too, and its lines are overwritten."),
                  {Quote(T(), header.text), Number(first->second.line)}));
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
  std::string text = SlipText(slip, T());
  switch (slip.kind) {
    case Slip::Kind::kNotBlockName:
      // A capacity of one character cuts the file name, and the block
      // looked for is not the one meant: no line of korva.cfg is to blame.
      if (candidates_.First(static_cast<int>(Clue::kCapacity), Findings::kNoFile, 0)) return;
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
  const Catalogue& texts = T();
  const char* cut_off = nullptr;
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
      Error(header.line, Sentence(texts.Translate("%1$s is above the capacity of %2$s."),
                                  {Quote(texts, header.text),
                                   Number(block_ ? block_->SignCapacity() : 0)}));
      MarkCause(Clue::kCapacity, Findings::kNoFile);
      return;
    case Rejection::Kind::kEntryNumberOutOfRange:
      return (void)Error(
          header.line,
          Sentence(texts.Translate("The number of the entry header %1$s is outside 0 to 20."),
                   {Quote(texts, header.text)}));
    case Rejection::Kind::kBlockCutOff:
      cut_off = N_("The block starting at %1$s is cut off by the end of the file.");
      break;
    case Rejection::Kind::kSectionCutOff:
      cut_off = N_("The section starting at %1$s is cut off by the end of the file.");
      break;
    case Rejection::Kind::kEntryCutOff:
      cut_off = N_("The entry starting at %1$s is cut off by the end of the file.");
      break;
  }
  Error(header.line, Sentence(texts.Translate(cut_off), {Quote(texts, header.text)}));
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
    Warn(spot.line, Sentence(T().Translate("%1$s holds a blank. Names to leave out are one to a "
                                           "line (give each name a LINE_ section of its own)."),
                             {Quote(T(), spot.text)}));
  }
}

// The block as loaded: what a run will draw from it.
void Checker::JudgeLoadedBlock() {
  if (!block_) return;
  const Catalogue& texts = T();
  if (!def_sign_seen_) {
    Warn(block_name_.line, std::string(texts.Translate("There is no DEF_SIGN, so every empty line "
                                                       "of a body is replaced by a signature.")));
  }
  for (SectionKind kind : {SectionKind::kSign, SectionKind::kBoard, SectionKind::kLine}) {
    const SectionsSeen& seen = Seen(kind);
    if (seen.last_number != seen.highest_number) {
      Warn(seen.last.line,
           Sentence(texts.Translate("%1$s is the section read last, so %2$s is not used."),
                    {Quote(texts, seen.last.text),
                     Quote(texts, seen.first.at(seen.highest_number).text)}));
    }
  }
  const ConfigBlock& block = *block_;
  if (block.LastSign == 0) {
    Warn(block_name_.line, std::string(texts.Translate(
                               "There is no SIGN_ section, so no general signature is inserted.")));
  } else {
    for (auto [first, last] : EmptyRuns(block.SignTable, block.LastSign)) {
      const std::string from = "SIGN_" + TwoDigits(first);
      Warn(Seen(SectionKind::kSign).last.line,
           last == first
               ? Sentence(texts.Translate("%1$s is missing, so drawing it inserts no signature."),
                          {from})
               : Sentence(texts.Translate("%1$s to %2$s are missing, so drawing one of them "
                                          "inserts no signature."),
                          {from, "SIGN_" + TwoDigits(last)}));
    }
  }
  const SectionsSeen& boards = Seen(SectionKind::kBoard);
  for (int section = 1; section <= block.LastBoard; ++section) {
    auto header = boards.latest.find(section);
    if (header == boards.latest.end()) continue;
    const auto& entries = block.BoardTable.entries[static_cast<std::size_t>(section)];
    int count = std::max(block.BoardTable.last_entry[static_cast<std::size_t>(section)], 1);
    for (auto [first, last] : EmptyRuns(entries, count)) {
      const std::string board = Quote(texts, header->second.text);
      Warn(header->second.line,
           last == first
               ? Sentence(texts.Translate("Entry %2$s of %1$s is missing, so drawing it inserts "
                                          "no signature."),
                          {board, TwoDigits(first)})
               : Sentence(texts.Translate("Entries %2$s to %3$s of %1$s are missing, so drawing "
                                          "one of them inserts no signature."),
                          {board, TwoDigits(first), TwoDigits(last)}));
    }
  }
}

// No block for the base name: the blocks there are, and one that was
// probably meant.
void Checker::ListBlocks() {
  const Catalogue& texts = T();
  if (other_blocks_.empty()) {
    return Error(Findings::kNoLine,
                 Sentence(texts.Translate("Block %1$s is missing from korva.cfg, which holds no "
                                          "block at all."),
                          {Quote(texts, base_)}));
  }
  std::string names;
  for (const Spot& name : other_blocks_) {
    // TRANSLATORS: a list of quoted names, and one more after it.
    names = names.empty() ? Quote(texts, name.text)
                          : Sentence(texts.Translate("%1$s, %2$s"), {names, Quote(texts, name.text)});
  }
  Error(Findings::kNoLine,
        Sentence(texts.Translate("Block %1$s is missing from korva.cfg, which holds the blocks %2$s."),
                 {Quote(texts, base_), names}));
}

// Inside a body: the placeholders a run replaces, and lines that were
// probably meant to end the body.
void Checker::MessageLineRead(std::string_view line) {
  CheckBytes(line, true);
  if (!in_body_) return;
  if (block_ && line == block_->PlaceholderLine) ++placeholders_seen_;
  // Three characters between blanks, each of two bytes at most: a longer
  // line is no /ES mistyped, and is not made half-width to tell.
  if (TrimBlanks(line).size() > 6) return;
  const std::string half = HalfWidth(line);
  if (EqualIgnoringCase(line, "/ES") || !EqualIgnoringCase(TrimBlanks(half), "/ES")) return;
  const Likeness likeness = half != line && TrimBlanks(half).size() == half.size()
                                ? Likeness::kFullWidth
                                : Likeness::kBlanks;
  Clued(Clue::kBodyEnd, Line(),
        NotTheKey(T(), line, "/ES", NotTheKeyId(likeness, nullptr), N_("The body goes on.")));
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
  if (end_mark != 0) Warn(end_mark, std::string(T().Translate("Nothing after the 0x1A is read.")));
}

void Checker::MessagesDone() {
  messages_done_ = true;
  if (placeholders_seen_ == 0 && block_) {
    Warn(Findings::kNoLine, NoPlaceholderText(block_->PlaceholderLine, T()));
    // A file that is one line holds no placeholder line.
    NoteFollowOn(Clue::kLfOnly, file_);
  }
}

// A read that found no byte left (62): what the run was reading.
void Checker::ExplainPastEnd() {
  const Catalogue& texts = T();
  const std::string err62 = ErrorCodeMark(err::kInputPastEnd);
  if (Line() == 0) {
    return (void)Error(Findings::kNoLine, std::string(texts.Translate("The file is empty.")) + err62);
  }
  if (ReadingMessages()) {
    if (body_header_.line != 0) {
      return (void)Error(
          body_header_.line,
          std::string(texts.Translate("The body is cut off by the end of the file before its /ES.")) +
              err62);
    }
    return (void)Error(Line(), ErrorLineText(err::kInputPastEnd, texts));
  }
  // The line read last, judged or not.
  const Spot& last = pending_.spot;
  if (pending_.place == ConfigPlace::kPlaceholder) {
    return (void)Error(last.line,
                       std::string(texts.Translate("The line after DEF_SIGN is the file's last line.")) +
                           err62);
  }
  if (pending_.place == ConfigPlace::kEntryHeader) {
    // An "END" there is the block's, read as an entry header since no
    // BOARD_END closed the section before it.
    if (!pending_.ended && EqualIgnoringCase(TrimBlanks(last.text), "END")) {
      return (void)Error(
          last.line, Sentence(texts.Translate("%1$s is read as an entry header, as there is no "
                                              "BOARD_END."),
                              {Quote(texts, last.text)}) +
                         err62);
    }
    return (void)Error(
        last.line,
        Sentence(pending_.ended ? texts.Translate("%1$s is the file's last line.")
                                : texts.Translate("The entry header %1$s is the file's last line."),
                 {Quote(texts, last.text)}) +
            err62);
  }
  Error(last.line, ErrorLineText(err::kInputPastEnd, texts));
}

// A reading stopped for what it met: a NUL, text after 0x1A, or an
// encoding that clashes with the other file's. The finding is where the
// failure's detail says, in the file it names.
void Checker::ExplainRefusal(const ReadRefusal& refusal, const FatalError& error) {
  const int file = refusal.file == config_name_ ? config_file_ : file_;
  std::string text = error.Detail(host_.Texts()) + ErrorCodeMark(error.code());
  if (!error.advice().empty()) text = TwoSentences(host_.Texts(), text, error.advice());
  findings_.Add(file, refusal.line, Severity::kError, text);
}

void Checker::Failed(const FatalError& error) {
  pending_.held = false;
  const bool reading = files_ && !messages_done_;
  const ContentsFailure met =
      reading ? ContentsFailureOf(error.code(), files_->LastRefusal().has_value())
              : ContentsFailure::kNone;
  if (met == ContentsFailure::kRefused) return ExplainRefusal(*files_->LastRefusal(), error);
  if (reading) CheckEndMark();
  if (met == ContentsFailure::kPastEnd) {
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
  if (met == ContentsFailure::kLineTooLong && Line() != 0) {
    Error(Line(), std::string(T().Translate("The line is longer than 32767 bytes.")) +
                      ErrorCodeMark(err::kIllegalArgument));
    MarkCause(Clue::kLfOnly, file_);
    return;
  }
  Error(Findings::kNoLine, ErrorLineText(error.code(), T()));
}

std::string_view UnexplainedFailureText(const Catalogue& texts) {
  return texts.Translate("korva.cfg could not be loaded.");
}

std::string NoPlaceholderText(std::string_view placeholder, const Catalogue& texts) {
  // Without DEF_SIGN the placeholder is the empty line.
  if (placeholder.empty()) {
    return std::string(
        texts.Translate("No line of any body is empty, so no signature is inserted."));
  }
  return Sentence(texts.Translate("No line of any body is %1$s, so no signature is inserted."),
                  {Quote(texts, placeholder)});
}

}  // namespace korva
