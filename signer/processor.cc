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
    dest_key_.reserve(kMaxTextLine);
    mail_excluded_ = Find(excluded_, upper_mail_key_, block.LastLine) > 0;
    mail_board_ = Find(boards_, upper_mail_key_, block.LastBoard);
    for (std::size_t length : {kBodyEnd.size(), block.PlaceholderLine.size()}) {
      if (length < 64) stop_lengths_ |= std::uint64_t{1} << length;
    }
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
    if (observer_) {
      RunLineByLine();
      return;
    }
    for (;;) {
      // The lines that need nothing but a look go through in walks over
      // the input buffer; a line a walk stops before (the last of the
      // buffer, or one not ending in CR LF) is taken on its own, as the
      // listener's path takes every line.
      Walk();
      if (!StepOneLine()) return;
    }
  }

 private:
  // Walks the plain lines from the input's position on: a header line
  // sets the destination and opens its body, "/ES" ends it, and a
  // placeholder inside one is replaced. Inside a body only a line as long
  // as "/ES" or the placeholder is looked at further.
  void Walk() {
    LineWalk walk = files_.WalkLines(kInputChannel, kOutputChannel);
    LineWalk::Cursor at = walk.Start();
    while (in_body_ ? WalkBody(walk, at) : WalkBetween(at)) {
    }
    const std::size_t walked = walk.Finish(at);
    random_.Skip(walked);
    if (walked > 0) read_any_ = true;
  }

  // Up to and including the body's "/ES": false when the walk stopped
  // before that.
  bool WalkBody(LineWalk& walk, LineWalk::Cursor& at) {
    if (!at.Next()) return false;
    body_fresh_ = false;
    const std::uint64_t stop_lengths = stop_lengths_;
    do {
      const std::size_t length = at.length();
      if (length < 64 ? ((stop_lengths >> length) & 1) != 0
                      : length == block_.PlaceholderLine.size()) {
        const std::string_view line = at.line();
        if (IsBodyEnd(line)) {
          at.Keep();
          in_body_ = false;
          return true;
        }
        if (SameBytes(line, block_.PlaceholderLine)) {
          random_.Skip(walk.Drop(at));
          WriteSignature();
          continue;
        }
      }
      at.Keep();
    } while (at.Next());
    return false;
  }

  // Up to and including a header that opens a body: false when the walk
  // stopped before that.
  bool WalkBetween(LineWalk::Cursor& at) {
    while (at.Next()) {
      const std::string_view line = at.line();
      // CR LF stands after the line, so its first two bytes can be told
      // without its length: a CR never passes for one of them.
      const bool header = IsHeaderStart(line.data()[0], line.data()[1]);
      at.Keep();
      if (!header) continue;
      OpenBody(line);
      if (in_body_) return true;
    }
    return false;
  }

  // One line read, as the per-line rules read it: false at the end of
  // the message file. The end is looked for only where a message may
  // end: before a line between messages (though not before the file's
  // first line, which must be there), and after a header.
  bool StepOneLine() {
    if (!in_body_) {
      if (read_any_ && files_.AtEnd(kInputChannel)) return false;
      random_.Draw();
      const std::string_view line = files_.ReadLine(kInputChannel);
      read_any_ = true;
      files_.CopyLine(kInputChannel, kOutputChannel);
      OpenBody(line);
      return true;
    }
    if (body_fresh_ && files_.AtEnd(kInputChannel)) return false;
    body_fresh_ = false;
    random_.Draw();
    const std::string_view line = files_.ReadLine(kInputChannel);
    if (IsBodyEnd(line)) {
      files_.CopyLine(kInputChannel, kOutputChannel);
      in_body_ = false;
    } else if (!SameBytes(line, block_.PlaceholderLine)) {
      files_.CopyLine(kInputChannel, kOutputChannel);
    } else {
      WriteSignature();
    }
    return true;
  }

  // Takes the destination of `line` and opens a body for it unless there
  // is none (not a header) or it is excluded.
  // The destination is decided as TakeDestination decides it and its
  // board looked up as WriteSignature would look it up, without a key
  // built: an ASCII field is compared where it stands with the names,
  // which are upper-cased already.
  void OpenBody(std::string_view line) {
    int board = -1;
    switch (HeaderKind(line)) {
      case 'W':
      case 'R':
        if (!FindBoard(HeaderField(line, 2), board)) return;
        break;
      case 'J':
        if (!FindBoard(HeaderField(line, 4), board)) return;
        break;
      case 'M':
        if (mail_excluded_) return;
        board = mail_board_;
        break;
      default:
        return;
    }
    read_any_ = true;  // the header, counted by the walk perhaps only later
    in_body_ = true;
    body_fresh_ = true;
    board_ = board;
  }

  // False when the destination `field` signs no body (empty or
  // excluded); else its board section, or -1, in `board`.
  bool FindBoard(std::string_view field, int& board) const {
    if (field.empty()) return false;
    if (!IsAscii(field)) {
      const TextLine key = UpperCase(field);
      if (Find(excluded_, key, block_.LastLine) > 0) return false;
      board = Find(boards_, key, block_.LastBoard);
      return true;
    }
    if (FindAscii(excluded_, field, block_.LastLine) > 0) return false;
    board = FindAscii(boards_, field, block_.LastBoard);
    return true;
  }

  static bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 0x7F; });
  }

  // Find for the ASCII `field` as written: the names are upper-cased, so
  // each byte of it is upper-cased as it is compared.
  template <std::size_t N>
  static int FindAscii(const std::array<TextLine, N>& names, std::string_view field, int last) {
    const int to = std::min(last, static_cast<int>(N) - 1);
    for (int i = 1; i <= to; ++i) {
      const TextLine& name = names[static_cast<std::size_t>(i)];
      if (name.size() != field.size()) continue;
      std::size_t at = 0;
      while (at < field.size() && AsciiUpper(field[at]) == name[at]) ++at;
      if (at == field.size()) return i;
    }
    return -1;
  }

  // Every line read, one by one, told to the listener.
  void RunLineByLine() {
    for (;;) {
      random_.Draw();  // drawn and thrown away before every line read
      const std::string_view line = files_.ReadLine(kInputChannel);
      Tell(line);
      files_.CopyLine(kInputChannel, kOutputChannel);
      // Taken before the end test, which may refill the buffer the line
      // stands in; at the end of the file it is not used.
      TakeDestination(line);
      if (files_.AtEnd(kInputChannel)) return;
      if (!dest_key_.empty()) {
        observer_->BodyStarted(dest_key_);
        CopyBodyLineByLine();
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
  static bool IsHeaderStart(char first, char second) {
    if ((first | 0x20) != 'd') return false;
    const char kind = static_cast<char>(second | 0x20);
    return kind == 'w' || kind == 'r' || kind == 'j' || kind == 'm';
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
    if (a.size() != b.size()) return false;
    // Byte by byte: names and placeholders are short, shorter than a call.
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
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
  // before its "/ES" stops the run: ReadLine fails with 62.
  void CopyBodyLineByLine() {
    board_ = kBoardNotLookedUp;
    for (;;) {
      random_.Draw();
      const std::string_view line = files_.ReadLine(kInputChannel);
      Tell(line);
      if (IsBodyEnd(line)) {
        files_.CopyLine(kInputChannel, kOutputChannel);
        observer_->BodyEnded();
        return;
      }
      if (!SameBytes(line, block_.PlaceholderLine)) {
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
  TextLine dest_key_;
  bool mail_ = false;  // dest_key_ is the DM key, kept as written
  std::int64_t replaced_ = 0;
  const TextLine upper_mail_key_ = UpperCase(kMailKey);
  int board_ = kBoardNotLookedUp;  // dest_key_'s board section, or -1
  // The same for the DM key, which every DM header has.
  bool mail_excluded_ = false;
  int mail_board_ = -1;
  // Where the walk stands: inside a body, and whether no line of it has
  // been read yet; and whether any line of the file has been read.
  bool in_body_ = false;
  bool body_fresh_ = false;
  bool read_any_ = false;
  // Bit n set for n = 3 and the placeholder's length, when below 64.
  std::uint64_t stop_lengths_ = 0;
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
