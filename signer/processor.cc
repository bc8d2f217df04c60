#include "signer/processor.h"

#include <array>
#include <string_view>

#include "text/s_find2.h"
#include "text/s_separa.h"

namespace korva {
namespace {

constexpr int kFieldSlots = 10;
constexpr std::string_view kBodyEnd = "/ES";
constexpr std::string_view kMailKey = "_mail_";
constexpr int kBoardNotLookedUp = -2;

class MessagePass {
 public:
  // The names the destination is looked up in are upper-cased once: an
  // exact search of these for the upper-cased key finds what a search
  // ignoring case finds in the names as written.
  MessagePass(LineFiles& files, const ConfigBlock& block, RandomSource& random,
              ProcessObserver* observer)
      : files_(files), block_(block), random_(random), observer_(observer) {
    for (std::size_t i = 0; i < excluded_.size(); ++i) excluded_[i] = UpperCase(block.LineList[i]);
    for (std::size_t i = 0; i < boards_.size(); ++i) boards_[i] = UpperCase(block.BoardTable.name[i]);
  }

  std::int64_t replaced() const { return replaced_; }

  void Run() {
    for (;;) {
      random_.Draw();  // drawn and thrown away before every line read
      std::string_view line = files_.ReadLine(kInputChannel);
      if (observer_) Tell(line);
      files_.CopyLine(kInputChannel, kOutputChannel);
      // Taken before the end test, which may refill the buffer the line
      // stands in; at the end of the file it is not used.
      TakeDestination(line);
      if (files_.AtEnd(kInputChannel)) return;
      if (!dest_key_.empty()) {
        if (observer_) observer_->BodyStarted(dest_key_);
        CopyBody();
      }
      if (files_.AtEnd(kInputChannel)) return;
    }
  }

 private:
  // Sets dest_key_ from a header line; it stays "" for any other line and
  // for an excluded destination. Most lines are told apart by their first
  // two bytes, with no upper-cased copy and no fields.
  void TakeDestination(std::string_view line) {
    dest_key_.clear();
    switch (HeaderKind(line)) {
      case 'W':
      case 'R':
        SplitHeader(line, 2);
        UpperCaseInto(fields_[2], dest_key_);
        break;
      case 'J':
        SplitHeader(line, 4);
        UpperCaseInto(fields_[4], dest_key_);
        break;
      case 'M':
        dest_key_ = kMailKey;
        break;
      default:
        return;
    }
    if (S_FIND2(excluded_, UpperKey(), 1, block_.LastLine, false, true) > 0) dest_key_.clear();
  }

  // W, R, J or M for a header line, else 0. Upper-casing the first two
  // bytes gives "DW", "DR", "DJ" or "DM" only for D or d followed by one of
  // these letters in either case.
  static char HeaderKind(std::string_view line) {
    if (line.size() < 2 || (line[0] | 0x20) != 'd') return 0;
    switch (line[1] | 0x20) {
      case 'w': return 'W';
      case 'r': return 'R';
      case 'j': return 'J';
      case 'm': return 'M';
      default: return 0;
    }
  }

  // Fills fields_ up to `field`, the one used. A ";" byte cannot be the
  // second byte of a double-byte character unless that character is
  // malformed, so the line up to its field-th ";" byte mostly holds the
  // field whole and S_SEPARA need not walk the rest; when a lead byte took
  // one of those bytes as its second, fewer fields than field + 1 come out
  // and the whole line is split after all.
  void SplitHeader(std::string_view line, int field) {
    std::size_t end = 0;
    int delimiters = 0;
    for (; delimiters < field; ++delimiters) {
      const std::size_t at = line.find(';', end);
      if (at == std::string_view::npos) break;
      end = at + 1;
    }
    if (delimiters == field && Split(line.substr(0, end)) == field + 1) return;
    Split(line);
  }

  // S_SEPARA of `text` into emptied fields; the number of fields.
  int Split(std::string_view text) {
    header_.assign(text);
    for (int slot = 1; slot <= kFieldSlots; ++slot) fields_[slot].clear();
    return S_SEPARA(fields_, header_, separator_);
  }

  // UpperCase(line) == "/ES": a "/" and then e or E and s or S, as no
  // double-byte character upper-cases to ASCII.
  static bool IsBodyEnd(std::string_view line) {
    return line.size() == kBodyEnd.size() && line[0] == '/' && (line[1] | 0x20) == 'e' &&
           (line[2] | 0x20) == 's';
  }

  void Tell(std::string_view line) {
    told_.assign(line);
    observer_->MessageLineRead(told_);
  }

  // dest_key_ upper-cased: the DW, DR and DJ keys already are.
  const TextLine& UpperKey() const { return dest_key_ == kMailKey ? upper_mail_key_ : dest_key_; }

  // Copies body lines up to and including "/ES". A body the file ends
  // before its "/ES" stops the run: ReadLine fails with 62. Only a line as
  // long as "/ES" or the placeholder can be either, so the lines between
  // go through in one go, each with its draw, unless a listener hears
  // every line.
  void CopyBody() {
    const std::string_view placeholder = block_.PlaceholderLine;
    board_ = kBoardNotLookedUp;
    for (;;) {
      if (!observer_) {
        random_.Skip(files_.CopyLinesNotOfLength(kInputChannel, kOutputChannel, kBodyEnd.size(),
                                                 placeholder.size()));
      }
      random_.Draw();
      std::string_view line = files_.ReadLine(kInputChannel);
      if (observer_) Tell(line);
      if (IsBodyEnd(line)) {
        files_.CopyLine(kInputChannel, kOutputChannel);
        if (observer_) observer_->BodyEnded();
        return;
      }
      if (line.size() != placeholder.size() || line != placeholder) {
        files_.CopyLine(kInputChannel, kOutputChannel);
        continue;
      }
      WriteSignature();
    }
  }

  // A board's own entry when the destination has a board section, else a
  // general signature. Rows and entries never filled write nothing. The
  // loader keeps last_entry within kBoardEntries, so an entry drawn is
  // always a slot; a row drawn is not: DrawIndex(0) gives 1, and with a
  // capacity of 0 the table has row 0 only.
  void WriteSignature() {
    ++replaced_;
    const BoardSections& boards = block_.BoardTable;
    // The same for every placeholder of the body.
    if (board_ == kBoardNotLookedUp) board_ = S_FIND2(boards_, UpperKey(), 1, block_.LastBoard, false, true);
    const int board = board_;
    if (board > 0) {
      WriteLines(boards.entries[board][random_.DrawIndex(boards.last_entry[board])]);
      return;
    }
    int row = random_.DrawIndex(block_.LastSign);
    if (row < static_cast<int>(block_.SignTable.size())) WriteLines(block_.SignTable[row]);
  }

  void WriteLines(const SignatureLines& signature) {
    for (int slot = 1; slot <= kSignatureSlots; ++slot) {
      if (!signature[slot].empty()) files_.WriteLine(kOutputChannel, signature[slot]);
    }
  }

  LineFiles& files_;
  const ConfigBlock& block_;
  RandomSource& random_;
  ProcessObserver* observer_;
  TextLine told_;  // the line told to the observer
  const TextLine separator_ = ";";
  TextLine header_;
  TextLine dest_key_;
  const TextLine upper_mail_key_ = UpperCase(kMailKey);
  int board_ = kBoardNotLookedUp;  // dest_key_'s board section, or -1
  std::int64_t replaced_ = 0;
  std::array<TextLine, kLineSlots + 1> excluded_;
  std::array<TextLine, kBoardSections + 1> boards_;
  std::array<TextLine, kFieldSlots + 1> fields_;
};

}  // namespace

std::int64_t Process(LineFiles& files, const ConfigBlock& block, RandomSource& random,
                     ProcessObserver* observer) {
  MessagePass pass(files, block, random, observer);
  pass.Run();
  return pass.replaced();
}

}  // namespace korva
