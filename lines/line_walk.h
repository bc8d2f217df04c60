// A walk over the lines of an input buffer that need no more than a look:
// those that end in CR LF, stand whole in the buffer, hold no line byte
// and are not too long to read ("plain" lines). The caller steps from one
// to the next without a call per line, keeps each as it stands or drops
// it for lines of its own, and hands the walk back when it meets a line
// that is not plain, which is then left for ReadLine.
//
// The lines kept pass to the output as one block of the input buffer;
// the lines walked count as read, each as ReadLine would have read it,
// when the walk ends (Finish), and before a write at a dropped line that
// can fail (Drop).
#ifndef KORVA_LINES_LINE_WALK_H_
#define KORVA_LINES_LINE_WALK_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "lines/line_reader.h"
#include "lines/line_scan.h"
#include "lines/line_writer.h"
#include "lines/padded_lines.h"
#include "text/call_site.h"
#include "text/text_line.h"

namespace korva {

// The lines copied unchanged and not yet put into an output buffer: bytes
// of a reader's buffer, for a writer. Lines that follow them in that
// buffer join them, so that they pass on as one block; they go at the
// latest before the buffer is refilled (the line files hold them).
class KeptLines {
 public:
  // Bytes [begin, end) of `from`'s buffer go to `to`, perhaps later.
  void Pass(const LineReader& from, LineWriter& to, std::size_t begin, std::size_t end,
            CallSite where);
  // The same, and they go at once, so that lines can be written next.
  void PassNow(const LineReader& from, LineWriter& to, std::size_t begin, std::size_t end,
               CallSite where) {
    if (to_ != nullptr) {
      if (Follows(from, to, begin)) {
        begin = begin_;  // one block with the bytes before them
        *this = KeptLines{};
      } else {
        PassPending(where);
      }
    }
    if (begin < end) to.Append(from.Bytes() + begin, end - begin, where);
  }
  // The bytes waiting go to their writer now; the second gives the error
  // number of a failed write instead of failing.
  void PassPending(CallSite where);
  [[nodiscard]] int PassPendingQuietly();
  // Whether bytes wait; whether they are of `reader`'s buffer, or for `writer`.
  bool Waiting() const { return to_ != nullptr; }
  bool From(const LineReader& reader) const { return from_ == &reader; }
  bool For(const LineWriter& writer) const { return to_ == &writer; }

 private:
  // Bytes of `from`'s buffer from `begin` on, for `to`, follow those
  // waiting.
  bool Follows(const LineReader& from, const LineWriter& to, std::size_t begin) const {
    return from_ == &from && to_ == &to && end_ == begin;
  }

  const LineReader* from_ = nullptr;
  LineWriter* to_ = nullptr;  // null when no byte waits
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

class LineWalk {
 public:
  // Where a walk stands. The caller keeps it in a local variable and
  // hands it only to the inline calls here, so that it stays in
  // registers through the walk.
  class Cursor {
   public:
    // Finds the line at the position; false when it is not plain. Most
    // lines end within the mask word they start in: one bit search and
    // one compare. A line that started in this word is far below the
    // length limit.
    bool Next() {
      if (mask_ != 0) {
        cr_ = block_ + LowestBit(mask_);
        if (IsCrLf(cr_)) [[likely]] {
          length_ = static_cast<std::size_t>(cr_ - line_);
          return true;
        }
      }
      return NextFar();
    }
    // The line found by Next, without its CR LF, which follows it.
    std::size_t length() const { return length_; }
    std::string_view line() const { return std::string_view(line_, length_); }
    // The line found is copied as it stands.
    void Keep() {
      ++count_;
      Step();
    }

   private:
    friend class LineWalk;
    // The offset of the lowest bit set in a word that is not 0, as the
    // unsigned type a pointer adds without widening.
    static std::size_t LowestBit(std::uint64_t word) {
      return static_cast<unsigned long long>(__builtin_ctzll(word)) & (kScanBlock - 1);
    }
    // True when at[0] and at[1] are CR LF: one 16-bit compare.
    static bool IsCrLf(const char* at) {
      std::uint16_t pair;
      std::memcpy(&pair, at, sizeof pair);
      constexpr std::uint16_t kCrLf = std::endian::native == std::endian::little ? 0x0A0D : 0x0D0A;
      return pair == kCrLf;
    }
    Cursor(const char* bytes, const std::uint64_t* masks, std::size_t pos)
        : line_(bytes + pos),
          block_(bytes + pos / kScanBlock * kScanBlock),
          word_(masks + pos / kScanBlock),
          mask_(*word_ & (~std::uint64_t{0} << (pos % kScanBlock))) {}
    // Next for a line the mask word at hand does not end: a low byte that
    // belongs to the line (a TAB, say) comes first, or the LF of a CR LF
    // that ended the word before, or the line goes on into the next words.
    // The NUL after the buffer's bytes, flagged in the masks, stops the
    // search there.
    bool NextFar() {
      for (;;) {
        while (mask_ == 0) {
          mask_ = *++word_;
          block_ += kScanBlock;
        }
        cr_ = block_ + LowestBit(mask_);
        if (IsCrLf(cr_)) break;
        if (cr_ >= line_ && IsLineByte(static_cast<unsigned char>(*cr_))) return false;
        mask_ &= mask_ - 1;
      }
      length_ = static_cast<std::size_t>(cr_ - line_);
      return length_ <= kMaxTextLine;
    }
    // To the line after the CR LF at cr_: its two bits are cleared. When
    // the CR ends the word, the LF's bit is in the next word, and NextFar
    // passes over it there.
    void Step() {
      line_ = cr_ + 2;
      mask_ &= mask_ - 1;  // the CR
      mask_ &= mask_ - 1;  // the LF right after it, if in this word
    }

    const char* line_;   // the start of the line at hand
    const char* block_;  // the 64 bytes of the mask word at hand
    const std::uint64_t* word_;
    std::uint64_t mask_;
    const char* cr_ = nullptr;  // the CR of the line found
    std::size_t length_ = 0;    // of the line found
    std::size_t count_ = 0;     // lines walked since the count was last handed out
  };

  // Lines from the reader's position on; made by LineFiles::WalkLines.
  LineWalk(KeptLines& kept, LineReader& reader, LineWriter& writer, CallSite where)
      : kept_(kept),
        reader_(reader),
        writer_(writer),
        where_(where),
        bytes_(reader.Bytes()),
        start_(reader.Position()),
        kept_at_(bytes_ + start_),
        quick_drops_(!kept.Waiting() && !reader.ScansWalkedLines()) {}
  LineWalk(const LineWalk&) = delete;
  LineWalk& operator=(const LineWalk&) = delete;

  Cursor Start() const { return Cursor(bytes_, reader_.Masks(), start_); }

  // The line found is read but not copied, and lines take its place: the
  // lines kept before it go to the output, and `replacement(count)` gives
  // the lines to write, a PaddedLines, told how many lines were read since
  // the last count handed out, this one included. The lines walked count
  // as read by the walk's end, or before a write at the drop that can
  // fail. The rest is out of line, so that the walk keeps its registers.
  template <typename Replacement>
  void Drop(Cursor& at, Replacement replacement) {
    const char* dropped = at.line_;
    ++at.count_;
    at.Step();
    Replace(dropped, at.line_, std::exchange(at.count_, 0), replacement);
  }
  // Ends the walk at the line the cursor stands before: every line walked
  // counts as read, each as ReadLine would have read it. Returns how many
  // lines were read since the last count handed out. The cursor's fields
  // go out by value, so that it stays in registers.
  std::size_t Finish(const Cursor& at) {
    const std::size_t end = Offset(at.line_);
    return end == start_ ? 0 : FinishAt(end, at.count_);
  }

 private:
  std::size_t Offset(const char* at) const { return static_cast<std::size_t>(at - bytes_); }
  // Where the last line walked before `end` starts: after the LF before
  // its own CR LF, or where the walk started (plain lines hold no LF).
  std::size_t LastLineBegin(std::size_t end) const;
  // Finish for a walk that stands at `end`, `count` lines after the last
  // count handed out.
  std::size_t FinishAt(std::size_t end, std::size_t count);
  // Drop from the dropped line's bytes and the end of its CR LF on. Most
  // drops fall among lines that need no scan, with nothing else waiting
  // for the output: they only add up the lines read, draw, and put the
  // lines kept and those written into the output buffer by steps
  // (LineWriter::AppendBySteps) where it has the room. Any other goes
  // step by step (ReplaceAfter, WriteApart).
  template <typename Replacement>
  [[gnu::noinline]] void Replace(const char* dropped, const char* end, std::size_t count,
                                 Replacement replacement);
  // Every line walked up to `end` counts as read at once, the last the
  // line dropped at `dropped`; the lines kept go to the output, and then
  // the replacement's lines, each step as it can fail.
  template <typename Replacement>
  [[gnu::noinline]] void ReplaceAfter(const char* dropped, const char* end, std::size_t count,
                                      Replacement replacement);
  // For a drop whose lines do not join the output buffer by steps: the
  // lines walked up to the one dropped at `dropped` count as read, then
  // the lines kept from `kept_at` on and `lines` are written, each as it
  // can fail.
  void WriteApart(const char* kept_at, const char* dropped, const PaddedLines& lines);
  // The lines walked up to `end`, `count` of them, count as read, the last
  // starting at `dropped`, and the lines kept go to the output at once.
  void DropAfter(std::size_t end, std::size_t count, std::size_t dropped);

  KeptLines& kept_;
  LineReader& reader_;
  LineWriter& writer_;
  CallSite where_;
  const char* bytes_;
  const std::size_t start_;  // the reader's position when the walk started
  const char* kept_at_;      // the first byte of the lines kept and not yet passed on
  // Lines walked up to the last drop and not yet counted as read.
  std::size_t lines_untold_ = 0;
  // Whether nothing else waits for the output and the lines walked need no
  // scan, so that a drop can leave the reader until later.
  bool quick_drops_;
};

template <typename Replacement>
void LineWalk::Replace(const char* dropped, const char* end, std::size_t count,
                       Replacement replacement) {
  if (!quick_drops_) {
    ReplaceAfter(dropped, end, count, replacement);
    return;
  }
  lines_untold_ += count;
  const char* kept_at = std::exchange(kept_at_, end);
  const auto kept = static_cast<std::size_t>(dropped - kept_at);
  const PaddedLines& lines = replacement(count);
  if (!writer_.Joins(kept + lines.padded_size())) {
    WriteApart(kept_at, dropped, lines);
    return;
  }
  writer_.AppendBySteps(kept_at, kept, lines);
}

template <typename Replacement>
void LineWalk::ReplaceAfter(const char* dropped, const char* end, std::size_t count,
                            Replacement replacement) {
  DropAfter(Offset(end), lines_untold_ + count, Offset(dropped));
  lines_untold_ = 0;
  kept_at_ = end;
  // Nothing waits now; a scan may have settled the encoding.
  quick_drops_ = !reader_.ScansWalkedLines();
  const PaddedLines& lines = replacement(count);
  writer_.Append(lines.view().data(), lines.size(), where_);
}

}  // namespace korva

#endif  // KORVA_LINES_LINE_WALK_H_
