#include "signer/processor.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ground/cpu_clones.h"
#include "ground/sjis.h"
#include "text/s_find2.h"
#include "text/s_separa.h"

namespace korva {
namespace {

constexpr std::string_view kBodyEnd = "/ES";
constexpr std::string_view kMailKey = "_mail_";

// The lists a destination is looked up in, as S_FIND2Index answers them:
// the excluded names (the LINE section) and the board section names.
constexpr std::size_t kExcludedList = 0;
constexpr std::size_t kBoardList = 1;

class MessagePass {
 public:
  MessagePass(LineFiles& files, const ConfigBlock& block, RandomSource& random,
              ProcessObserver* observer)
      : files_(files),
        block_(block),
        random_(random),
        observer_(observer),
        destinations_({FindSlice{block.LineList, 1, block.LastLine},
                       FindSlice{block.BoardTable.name, 1, block.LastBoard}}),
        mail_(destinations_.FindAscii(kMailKey)) {
    dest_key_.reserve(kMaxTextLine);
    for (std::size_t length : {kBodyEnd.size(), block.PlaceholderLine.size()}) {
      stop_lengths_ |= std::uint64_t{1} << length % 64;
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
  KORVA_CPU_CLONES void Walk() {
    LineWalk walk = files_.WalkLines(kInputChannel, kOutputChannel);
    LineWalk::Cursor at = walk.Start();
    while (in_body_ ? WalkBody(walk, at) : WalkBetween(at)) {
    }
    const std::size_t walked = walk.Finish(at);
    random_.Skip(walked);
    if (walked > 0) read_any_ = true;
  }

  // Up to and including the body's "/ES": false when the walk stopped
  // before that. This and WalkBetween are inlined into each build of
  // Walk, so that the cursor stays in registers in both.
  [[gnu::always_inline]] bool WalkBody(LineWalk& walk, LineWalk::Cursor& at) {
    if (!at.Next()) return false;
    body_fresh_ = false;
    const std::uint64_t stop_lengths = stop_lengths_;
    do {
      if (((stop_lengths >> at.length() % 64) & 1) != 0) {
        const std::string_view line = at.line();
        if (IsBodyEnd(line)) {
          at.Keep();
          in_body_ = false;
          return true;
        }
        if (SameBytes(line, block_.PlaceholderLine)) {
          random_.Skip(walk.Drop(at));
          walk.Write(DrawSignature());
          continue;
        }
      }
      at.Keep();
    } while (at.Next());
    return false;
  }

  // Up to and including a header that opens a body: false when the walk
  // stopped before that.
  [[gnu::always_inline]] bool WalkBetween(LineWalk::Cursor& at) {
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

  // Opens a body for the header `line` unless it is none or its
  // destination signs nothing.
  void OpenBody(std::string_view line) {
    const Header header = ReadHeader(line);
    if (!header.opens_body) return;
    read_any_ = true;  // the header, counted by the walk perhaps only later
    in_body_ = true;
    body_fresh_ = true;
    board_ = header.board;
  }

  // What a line decides as a header.
  struct Header {
    bool opens_body = false;
    int board = -1;          // the destination's board section, or -1
    std::string_view field;  // the destination as written; empty for DM
  };

  // The destination field of a DW, DR or DJ header (S_SEPARA at ";"), or
  // the DM key, looked up among the excluded and the board names ignoring
  // case (S_FIND2). An ASCII field is looked up where it stands; any other
  // is upper-cased first.
  Header ReadHeader(std::string_view line) const {
    SeparaField field;
    switch (HeaderKind(line)) {
      case 'w':
      case 'r':
        field = S_SEPARA(line, ';', 2);
        break;
      case 'j':
        field = S_SEPARA(line, ';', 4);
        break;
      case 'm':
        return Decided(mail_, {});
      default:
        return Header{};
    }
    if (field.size == 0) return Header{};  // no field, or an empty one
    const std::string_view bytes = field.bytes();
    return Decided(field.ascii ? destinations_.FindAscii(bytes) : destinations_.Find(bytes), bytes);
  }
  // A body opens unless the destination is an excluded name; its board
  // section is the first of that name.
  static Header Decided(const S_FIND2Index::Found& found, std::string_view field) {
    return Header{found[kExcludedList] < 0, found[kBoardList], field};
  }

  // Every line read, one by one, told to the listener.
  void RunLineByLine() {
    for (;;) {
      random_.Draw();  // drawn and thrown away before every line read
      const std::string_view line = files_.ReadLine(kInputChannel);
      Tell(line);
      files_.CopyLine(kInputChannel, kOutputChannel);
      // Read before the end test, which may refill the buffer the line
      // stands in; at the end of the file it is not used.
      const Header header = ReadHeader(line);
      if (header.opens_body) TellKey(header);
      if (files_.AtEnd(kInputChannel)) return;
      if (header.opens_body) {
        observer_->BodyStarted(dest_key_);
        board_ = header.board;
        CopyBodyLineByLine();
      }
      if (files_.AtEnd(kInputChannel)) return;
    }
  }

  // The key the listener hears for a body: the destination upper-cased,
  // the DM key as written.
  void TellKey(const Header& header) {
    if (header.field.empty()) {
      dest_key_ = kMailKey;
    } else {
      UpperCaseInto(header.field, dest_key_);
    }
  }

  // w, r, j or m for a header line, else 0. Upper-casing the first two
  // bytes gives "DW", "DR", "DJ" or "DM" only for D or d followed by one of
  // these letters in either case.
  static char HeaderKind(std::string_view line) {
    if (line.size() < 2 || !IsHeaderStart(line[0], line[1])) return 0;
    return FoldedLetter(line[1]);
  }
  static bool IsHeaderStart(char first, char second) {
    if (!IsLetterIgnoringCase(first, 'D')) return false;
    const char kind = FoldedLetter(second);
    return kind == 'w' || kind == 'r' || kind == 'j' || kind == 'm';
  }

  // a == b byte by byte: names and placeholders are shorter than a call
  // to memcmp.
  static bool SameBytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

  // UpperCase(line) == "/ES": a "/" and then e or E and s or S, as no
  // double-byte character upper-cases to ASCII.
  static bool IsBodyEnd(std::string_view line) {
    return line.size() == kBodyEnd.size() && line[0] == '/' && IsLetterIgnoringCase(line[1], 'E') &&
           IsLetterIgnoringCase(line[2], 'S');
  }

  void Tell(std::string_view line) {
    told_.assign(line);
    observer_->MessageLineRead(told_);
  }

  // Copies body lines up to and including "/ES". A body the file ends
  // before its "/ES" stops the run: ReadLine fails with 62.
  void CopyBodyLineByLine() {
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

  // The bytes of a signature drawn for a placeholder: a board's own entry
  // when the destination has a board section, else a general signature.
  // Rows and entries never filled write nothing. The
  // loader keeps last_entry within kBoardEntries, so an entry drawn is
  // always a slot; a row drawn is not: DrawIndex(0) gives 1, and with a
  // capacity of 0 the table has row 0 only.
  const std::string& DrawSignature() {
    ++replaced_;
    const BoardSections& boards = block_.BoardTable;
    const int board = board_;
    if (board > 0) return board_signs_[board][random_.DrawIndex(boards.last_entry[board])];
    const int row = random_.DrawIndex(block_.LastSign);
    return row < static_cast<int>(signs_.size()) ? signs_[row] : no_lines_;
  }
  // A signature drawn, written where the line-by-line pass stands.
  void WriteSignature() {
    const std::string& lines = DrawSignature();
    if (!lines.empty()) files_.WriteLines(kOutputChannel, lines);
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

  LineFiles& files_;
  const ConfigBlock& block_;
  RandomSource& random_;
  ProcessObserver* observer_;
  TextLine told_;  // the line told to the observer
  TextLine dest_key_;  // the key told to the observer
  std::int64_t replaced_ = 0;
  int board_ = -1;  // the board section of the body at hand, or -1
  S_FIND2Index destinations_;
  const S_FIND2Index::Found mail_;  // what the DM key finds, the same for every DM header
  // Where the walk stands: inside a body, and whether no line of it has
  // been read yet; and whether any line of the file has been read.
  bool in_body_ = false;
  bool body_fresh_ = false;
  bool read_any_ = false;
  // Bit n set for n = 3 and the placeholder's length, each modulo 64: the
  // lengths a body line needs a closer look at.
  std::uint64_t stop_lengths_ = 0;
  const std::string no_lines_;  // what a row never filled writes
  std::vector<std::string> signs_;  // SignTable's rows as written
  std::array<std::array<std::string, kBoardEntries + 1>, kBoardSections + 1> board_signs_;
};

}  // namespace

std::int64_t Process(LineFiles& files, const ConfigBlock& block, RandomSource& random,
                     ProcessObserver* observer) {
  MessagePass pass(files, block, random, observer);
  pass.Run();
  return pass.replaced();
}

}  // namespace korva
