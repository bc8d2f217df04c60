#include "signer/processor.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ground/sjis.h"

namespace korva {
namespace {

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
    for (char kind : {'W', 'R', 'J', 'M'}) {
      for (char first : {'D', 'd'}) {
        headers_.Add(first, kind);
        headers_.Add(first, static_cast<char>(kind | 0x20));
      }
    }
    dest_key_.reserve(kMaxTextLine);
    // Each signature as the bytes it writes, so that a placeholder costs
    // one write.
    signs_.reserve(block.SignTable.size());
    for (const SignatureLines& row : block.SignTable) signs_.push_back(Written(row));
    for (std::size_t board = 0; board < board_signs_.size(); ++board) {
      for (std::size_t entry = 0; entry < board_signs_[board].size(); ++entry) {
        board_signs_[board][entry] = Written(block.BoardTable.entries[board][entry]);
      }
    }
  }

  std::int64_t replaced() const { return replaced_; }

  void Run() {
    for (;;) {
      std::string_view line;
      if (observer_) {
        random_.Draw();  // drawn and thrown away before every line read
        line = files_.ReadLine(kInputChannel);
        Tell(line);
      } else {
        // Lines that cannot be headers are copied as they stand, each with
        // its draw, and mostly the line after them is read in the same go.
        const LineRun run =
            files_.CopyLinesNotStartingWithThenRead(kInputChannel, kOutputChannel, headers_);
        random_.Skip(run.copied);
        if (run.read) {
          random_.Draw();
          line = run.line;
        } else {
          if (run.copied > 0 && files_.AtEnd(kInputChannel)) return;
          random_.Draw();
          line = files_.ReadLine(kInputChannel);
        }
      }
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

  // Sets dest_key_ from a header line; it stays "" for any other line and
  // for an excluded destination. Most lines are told apart by their first
  // two bytes; the field is found in the line itself.
  void TakeDestination(std::string_view line) {
    dest_key_.clear();
    mail_ = false;
    switch (HeaderKind(line)) {
      case 'W':
      case 'R':
        UpperCaseInto(HeaderField(line, 2), dest_key_);
        break;
      case 'J':
        UpperCaseInto(HeaderField(line, 4), dest_key_);
        break;
      case 'M':
        dest_key_ = kMailKey;
        mail_ = true;
        break;
      default:
        return;
    }
    if (Find(excluded_, UpperKey(), block_.LastLine) > 0) dest_key_.clear();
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

  // Field `field` (from 1) of `line` as S_SEPARA splits it at ";": a
  // double-byte character is stepped over whole, so its second byte is
  // never a ";", and a lead byte that ends the line is dropped. Only the
  // line up to the field is walked.
  static std::string_view HeaderField(std::string_view line, int field) {
    int at = 1;
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < line.size()) {
      const auto c = static_cast<unsigned char>(line[pos]);
      if (IsLeadByte(c)) {
        if (pos + 1 == line.size()) break;
        pos += 2;
        continue;
      }
      if (c == ';') {
        if (at == field) return line.substr(start, pos - start);
        ++at;
        start = pos + 1;
      }
      ++pos;
    }
    return at == field ? line.substr(start, pos - start) : std::string_view();
  }

  // a == b, told mostly by the length and the first byte, without a call.
  static bool SameBytes(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || (a[0] == b[0] && a == b));
  }

  // S_FIND2(names, key, 1, last, exact, case as written) over names that
  // are upper-cased, for an upper-cased key: the slot, or -1.
  template <std::size_t N>
  static int Find(const std::array<TextLine, N>& names, std::string_view key, int last) {
    const int to = std::min(last, static_cast<int>(N) - 1);
    for (int i = 1; i <= to; ++i) {
      const TextLine& name = names[static_cast<std::size_t>(i)];
      if (SameBytes(name, key)) return i;
    }
    return -1;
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
  const TextLine& UpperKey() const { return mail_ ? upper_mail_key_ : dest_key_; }

  // Copies body lines up to and including "/ES". A body the file ends
  // before its "/ES" stops the run: ReadLine fails with 62. Only a line as
  // long as "/ES" or the placeholder can be either, so the lines between
  // go through in one go, each with its draw, unless a listener hears
  // every line.
  void CopyBody() {
    const std::string_view placeholder = block_.PlaceholderLine;
    board_ = kBoardNotLookedUp;
    for (;;) {
      std::string_view line;
      if (observer_) {
        random_.Draw();
        line = files_.ReadLine(kInputChannel);
        Tell(line);
      } else {
        const LineRun run = files_.CopyLinesNotOfLengthThenRead(
            kInputChannel, kOutputChannel, kBodyEnd.size(), placeholder.size());
        random_.Skip(run.copied);
        random_.Draw();
        line = run.read ? run.line : files_.ReadLine(kInputChannel);
      }
      if (IsBodyEnd(line)) {
        files_.CopyLine(kInputChannel, kOutputChannel);
        if (observer_) observer_->BodyEnded();
        return;
      }
      if (!SameBytes(line, placeholder)) {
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
    if (board_ == kBoardNotLookedUp) board_ = Find(boards_, UpperKey(), block_.LastBoard);
    const int board = board_;
    if (board > 0) {
      WriteLines(board_signs_[board][random_.DrawIndex(boards.last_entry[board])]);
      return;
    }
    int row = random_.DrawIndex(block_.LastSign);
    if (row < static_cast<int>(signs_.size())) WriteLines(signs_[row]);
  }

  // The lines a signature writes, each with CR LF: its slots that are not
  // empty.
  static std::string Written(const SignatureLines& signature) {
    std::string bytes;
    for (int slot = 1; slot <= kSignatureSlots; ++slot) {
      if (signature[slot].empty()) continue;
      bytes.append(signature[slot]);
      bytes.append("\r\n");
    }
    return bytes;
  }

  void WriteLines(const std::string& lines) {
    if (!lines.empty()) files_.WriteLines(kOutputChannel, lines);
  }

  LineFiles& files_;
  const ConfigBlock& block_;
  RandomSource& random_;
  ProcessObserver* observer_;
  TextLine told_;  // the line told to the observer
  LinePrefixes headers_;  // the first two bytes of header lines
  TextLine dest_key_;
  bool mail_ = false;  // dest_key_ is the DM key, kept as written
  std::int64_t replaced_ = 0;
  const TextLine upper_mail_key_ = UpperCase(kMailKey);
  int board_ = kBoardNotLookedUp;  // dest_key_'s board section, or -1
  std::vector<std::string> signs_;  // SignTable's rows as written
  std::array<std::array<std::string, kBoardEntries + 1>, kBoardSections + 1> board_signs_;
  std::array<TextLine, kLineSlots + 1> excluded_;
  std::array<TextLine, kBoardSections + 1> boards_;
};

}  // namespace

std::int64_t Process(LineFiles& files, const ConfigBlock& block, RandomSource& random,
                     ProcessObserver* observer) {
  MessagePass pass(files, block, random, observer);
  pass.Run();
  return pass.replaced();
}

}  // namespace korva
