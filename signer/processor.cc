#include "signer/processor.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ground/cpu_clones.h"
#include "ground/sjis.h"
#include "lines/padded_lines.h"
#include "text/s_find2.h"
#include "text/s_separa.h"

namespace korva {
namespace {

constexpr std::string_view kBodyEnd = "/ES";
constexpr std::string_view kMailKey = "_mail_";
constexpr std::string_view kLineEnd = "\r\n";

// The lists a destination is looked up in, as S_FIND2Index answers them:
// the excluded names (the LINE section) and the board section names.
constexpr std::size_t kExcludedList = 0;
constexpr std::size_t kBoardList = 1;
// Every name korva.cfg can give has its entry, so the index never fails.
static_assert(kLineSlots + kBoardSections <= S_FIND2Index::kCapacity);

// What a run hears of the pass: nothing. Its calls are empty and inline,
// so that they compile away, and it lets the pass walk the plain lines.
struct SilentListener {
  // Whether every line is told with its line number: a walk tells none.
  static constexpr bool kHearsEveryLine = false;
  void MessageLineRead(std::string_view) {}
  void BodyStarted(const TextLine&) {}
  void BodyEnded() {}
};

// --check and the diagnosis of a failure: the observer hears every line,
// read one by one so that the input channel's line number is the line's.
// The reading rules are the run's, so that a NUL, text after 0x1A or a
// line too long stops the pass where it stops a run, and the observer
// reports from the failure (LineFiles::LastRefusal).
struct ObserverListener {
  static constexpr bool kHearsEveryLine = true;
  void MessageLineRead(std::string_view line) { observer.MessageLineRead(line); }
  void BodyStarted(const TextLine& dest_key) { observer.BodyStarted(dest_key); }
  void BodyEnded() { observer.BodyEnded(); }
  ProcessObserver& observer;
};

// The message grammar, once: between messages a header line opens a body
// unless its destination signs nothing; inside a body "/ES" ends it and a
// placeholder line is replaced by a signature drawn. A random number is
// drawn and thrown away before every line read. The end of the file is
// looked for only where a message may end: before a line between
// messages (though not before the file's first line, which must be
// there), and after a header; a body the file ends inside stops the pass
// with 62 (ReadLine).
//
// This is the state of the pass and the steps of the grammar, and the
// walk over plain lines that a run takes; MessagePass below adds the
// step over a line read and what its listener hears. The walk hears
// nothing, so it is built once (twice, for two processors), not once per
// listener.
class MessageGrammar {
 public:
  MessageGrammar(LineFiles& files, const ConfigBlock& block, RandomSource& random)
      : files_(files),
        block_(block),
        random_(random),
        destinations_({FindSlice{block.LineList, 1, block.LastLine},
                       FindSlice{block.BoardTable.name, 1, block.LastBoard}}),
        mail_(destinations_.Find(kMailKey)) {
    for (std::size_t length : {kBodyEnd.size(), block.PlaceholderLine.size()}) {
      stop_lengths_ |= std::uint64_t{1} << length % 64;
    }
    // Each signature as the bytes it writes, so that a placeholder costs
    // one write.
    signs_.reserve(block.SignTable.size());
    for (const SignatureLines& row : block.SignTable) signs_.push_back(Written(row));
    // Of a board's entries only those a draw can give (DrawSignature), of
    // the boards from 1 on. The others are never read.
    const BoardSections& boards = block.BoardTable;
    for (std::size_t board = 1; board < board_signs_.size(); ++board) {
      const auto drawn =
          static_cast<std::size_t>(std::min(RandomSource::HighestIndex(boards.last_entry[board]), kBoardEntries));
      for (std::size_t entry = 1; entry <= drawn; ++entry) {
        board_signs_[board][entry] = Written(boards.entries[board][entry]);
      }
    }
  }

  std::int64_t replaced() const { return replaced_; }

 protected:
  // Walk, for a caller with cleanups (ground/cpu_clones.h).
  KORVA_CLONES_CALLER void WalkLines() { Walk(); }

  // Walks the plain lines from the input's position on, stepping each
  // by the grammar. Inside a body only a line as long as "/ES" or the
  // placeholder is looked at further.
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
    StartBody();
    const std::uint64_t stop_lengths = stop_lengths_;
    do {
      if (((stop_lengths >> at.length() % 64) & 1) != 0) [[unlikely]] {
        const BodyLine kind = TakeBodyLine(at.line());
        if (kind == BodyLine::kEnd) {
          at.Keep();
          return true;
        }
        if (kind == BodyLine::kPlaceholder) {
          walk.Drop(at, [this](std::size_t walked) -> const PaddedLines& {
            return DrawSignature(walked);
          });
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
      if (header && OpenBodyAtHeader(line)) return true;
    }
    return false;
  }

  // What a line inside a body is to the grammar.
  enum class BodyLine { kOther, kEnd, kPlaceholder };
  // A body line is about to be read: true for the body's first, which
  // tells that the header was not the file's last line.
  [[gnu::always_inline]] bool StartBody() {
    if (!body_fresh_) return false;
    body_fresh_ = false;
    return true;
  }
  // "/ES" ends the body; a placeholder is to be replaced.
  [[gnu::always_inline]] BodyLine TakeBodyLine(std::string_view line) {
    if (IsBodyEnd(line)) {
      in_body_ = false;
      return BodyLine::kEnd;
    }
    return SameBytes(line, block_.PlaceholderLine) ? BodyLine::kPlaceholder : BodyLine::kOther;
  }

  // What a line decides as a header.
  struct Header {
    bool opens_body = false;
    int board = -1;          // the destination's board section, or -1
    std::string_view field;  // the destination as written; empty for DM
  };

  // Opens a body for the header `line` unless it is none or its
  // destination signs nothing; returns what the line decides.
  Header OpenBody(std::string_view line) {
    const Header header = ReadHeader(line);
    if (header.opens_body) Open(header.board);
    return header;
  }
  // OpenBody for a line of the walk whose first two bytes passed
  // IsHeaderStart: true when it opens a body. Out of line, with the line
  // in two registers and a flag back, so that the walk's registers are
  // spared; the kind is told by the second byte alone.
  [[gnu::noinline]] bool OpenBodyAtHeader(std::string_view line) {
    const char kind = FoldedLetter(line[1]);
    const S_FIND2Index::Found found = kind == 'm' ? mail_ : LookUp(DestinationField(line, kind));
    if (found[kExcludedList] >= 0) return false;
    Open(found[kBoardList]);
    return true;
  }
  // The body of a header opens, for board section `board` or -1.
  void Open(int board) {
    read_any_ = true;  // the header, counted by the walk perhaps only later
    in_body_ = true;
    body_fresh_ = true;
    board_ = board;
  }

  // The destination field of a DW, DR or DJ header (S_SEPARA at ";"), or
  // the DM key, looked up among the excluded and the board names ignoring
  // case (S_FIND2).
  Header ReadHeader(std::string_view line) const {
    const char kind = HeaderKind(line);
    if (kind == 0) return Header{};
    if (kind == 'm') return Decided(mail_, {});
    const SeparaField field = DestinationField(line, kind);
    return Decided(LookUp(field), field.bytes());
  }
  // The destination field of a DW, DR or DJ header, of kind w, r or j.
  static SeparaField DestinationField(std::string_view line, char kind) {
    return kind == 'j' ? S_SEPARA<';', 4>(line) : S_SEPARA<';', 2>(line);
  }
  // What a destination field finds. No field, or an empty one, is no
  // destination: it finds an excluded name, so that no body opens. An
  // ASCII field is looked up where it stands; any other is upper-cased
  // first.
  S_FIND2Index::Found LookUp(const SeparaField& field) const {
    if (field.size == 0) return kNoDestination;
    return field.ascii ? destinations_.FindAscii(field.bytes()) : destinations_.Find(field.bytes());
  }
  static constexpr S_FIND2Index::Found kNoDestination{0, -1};
  // A body opens unless the destination is an excluded name; its board
  // section is the first of that name.
  static Header Decided(const S_FIND2Index::Found& found, std::string_view field) {
    return Header{found[kExcludedList] < 0, found[kBoardList], field};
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

  // The bytes of a signature drawn for a placeholder, after the draws of
  // the `skipped` lines read before it that drew none yet: a board's own
  // entry when the destination has a board section, else a general
  // signature.
  // Rows and entries never filled write nothing. The
  // loader keeps last_entry within kBoardEntries, so an entry drawn is
  // always a slot; a row drawn is not: DrawIndex(0) gives 1, and with a
  // capacity of 0 the table has row 0 only.
  const PaddedLines& DrawSignature(std::size_t skipped) {
    ++replaced_;
    const BoardSections& boards = block_.BoardTable;
    const int board = board_;
    if (board > 0) {
      return board_signs_[board][random_.DrawIndexAfter(skipped, boards.last_entry[board])];
    }
    const int row = random_.DrawIndexAfter(skipped, block_.LastSign);
    return row < static_cast<int>(signs_.size()) ? signs_[row] : no_lines_;
  }
  // A signature drawn, written in place of the placeholder read last.
  void WriteSignature() {
    const PaddedLines& lines = DrawSignature(0);
    if (!lines.empty()) files_.WriteLines(kOutputChannel, lines.view());
  }

  // The lines a signature writes, each with CR LF: its slots that are not
  // empty, sized once; padded, so that a walk copies them by steps. A
  // signature of no lines, as most board entries are, takes no memory.
  static PaddedLines Written(const SignatureLines& signature) {
    std::size_t size = 0;
    for (int slot = 1; slot <= kSignatureSlots; ++slot) {
      if (!signature[slot].empty()) size += signature[slot].size() + kLineEnd.size();
    }
    if (size == 0) return PaddedLines{};
    std::string bytes;
    bytes.reserve(size);
    for (int slot = 1; slot <= kSignatureSlots; ++slot) {
      if (signature[slot].empty()) continue;
      bytes.append(signature[slot]);
      bytes.append(kLineEnd);
    }
    return PaddedLines(bytes);
  }

  LineFiles& files_;
  const ConfigBlock& block_;
  RandomSource& random_;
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
  const PaddedLines no_lines_;  // what a row never filled writes
  std::vector<PaddedLines> signs_;  // SignTable's rows as written
  std::array<std::array<PaddedLines, kBoardEntries + 1>, kBoardSections + 1> board_signs_;
};

// The pass: the grammar stepped over every line, told to `Listener`.
template <typename Listener>
class MessagePass : private MessageGrammar {
 public:
  MessagePass(LineFiles& files, const ConfigBlock& block, RandomSource& random,
              Listener listener)
      : MessageGrammar(files, block, random), listener_(listener) {
    if constexpr (Listener::kHearsEveryLine) dest_key_.reserve(kMaxTextLine);
  }

  using MessageGrammar::replaced;

  void Run() {
    for (;;) {
      // The lines that need nothing but a look go through in walks over
      // the input buffer; a line a walk stops before (the last of the
      // buffer, or one not ending in CR LF) is read and stepped on its
      // own, as every line is for a listener that hears each.
      if constexpr (!Listener::kHearsEveryLine) WalkLines();
      if (!Step()) return;
    }
  }

 private:
  // One line read and stepped by the grammar: false at the end of the
  // message file.
  bool Step() {
    if (!in_body_) {
      if (read_any_ && files_.AtEnd(kInputChannel)) return false;
      const std::string_view line = Read();
      files_.CopyLine(kInputChannel, kOutputChannel);
      const Header header = OpenBody(line);
      if constexpr (Listener::kHearsEveryLine) {
        if (header.opens_body) TellKey(header);
      }
      return true;
    }
    if (body_fresh_ && files_.AtEnd(kInputChannel)) return false;
    if (StartBody()) listener_.BodyStarted(dest_key_);
    const std::string_view line = Read();
    const BodyLine kind = TakeBodyLine(line);
    if (kind == BodyLine::kPlaceholder) {
      WriteSignature();
    } else {
      files_.CopyLine(kInputChannel, kOutputChannel);
    }
    // Told once "/ES" is copied, as a copy that fails leaves the body open.
    if (kind == BodyLine::kEnd) listener_.BodyEnded();
    return true;
  }

  // The next line, told to the listener; its view stays valid until the
  // next call on the input channel.
  std::string_view Read() {
    random_.Draw();
    const std::string_view line = files_.ReadLine(kInputChannel);
    read_any_ = true;
    listener_.MessageLineRead(line);
    return line;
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

  Listener listener_;
  TextLine dest_key_;  // the key a listener hears for the body at hand
};

}  // namespace

std::int64_t Process(LineFiles& files, const ConfigBlock& block, RandomSource& random) {
  MessagePass<SilentListener> pass(files, block, random, SilentListener{});
  pass.Run();
  return pass.replaced();
}

std::int64_t Process(LineFiles& files, const ConfigBlock& block, RandomSource& random,
                     ProcessObserver& observer) {
  MessagePass<ObserverListener> pass(files, block, random, ObserverListener{observer});
  pass.Run();
  return pass.replaced();
}

}  // namespace korva
