/*
 * Settles a walk's account with its reader and writer. Finishing hands the last kept lines to
 * KeptLines, which may hold them back to grow into one block. A drop writes them at once, so that
 * the replacement lines come after them.
 */
#include "lines/line_walk.h"

#include <string_view>
#include <utility>

#include "text/fatal_error.h"

namespace korva {

void KeptLines::Pass(const LineReader& from, LineWriter& to, std::size_t begin, std::size_t end,
                     CallSite where) {
  // With [0, 40) waiting, bytes [40, 60) just make it [0, 60).
  if (Follows(from, to, begin)) {
    end_ = end;
    return;
  }
  PassPending(where);
  from_ = &from;
  to_ = &to;
  begin_ = begin;
  end_ = end;
}

int KeptLines::PassPendingQuietly() {
  if (!to_) return 0;
  const KeptLines pass = std::exchange(*this, KeptLines{});
  return pass.to_->AppendQuietly(pass.from_->Bytes() + pass.begin_, pass.end_ - pass.begin_);
}

void KeptLines::PassPending(CallSite where) {
  if (!to_) return;
  // Taken first, because PassPendingQuietly clears to_ before it writes.
  LineWriter& writer = *to_;
  if (int code = PassPendingQuietly()) FailOn(code, writer.name(), where);
}

std::size_t LineWalk::FinishAt(std::size_t end, std::size_t count) {
  const std::size_t read = lines_untold_ + count;
  // None: nothing was walked, or the walk ended right after a drop that
  // counted every line.
  if (read == 0) return 0;
  lines_untold_ = 0;
  const std::size_t kept_from = Offset(kept_at_);
  reader_.TakeWalkedLines(
      end, read, LastLineBegin(end),
      [&] {
        if (end > kept_from) kept_.Pass(reader_, writer_, kept_from, end, where_);
      },
      where_);
  // Not `read`: the untold lines were already handed out to a replacement.
  return count;
}

void LineWalk::WriteApart(const char* kept_at, const char* dropped, const PaddedLines& lines) {
  // Replace has already moved kept_at_ past the dropped line, so it is the end here, while the
  // parameter is the old start.
  reader_.TakeWalkedLines(
      Offset(kept_at_), std::exchange(lines_untold_, 0), Offset(dropped), [] {}, where_);
  writer_.Append(kept_at, static_cast<std::size_t>(dropped - kept_at), where_);
  writer_.Append(lines.view().data(), lines.size(), where_);
}

std::size_t LineWalk::LastLineBegin(std::size_t end) const {
  // Leaves out the last line's own CR LF: for "ab\r\ncd\r\n" from 0, end 8, the LF found is at 3,
  // giving 4.
  const std::size_t lf = std::string_view(bytes_ + start_, end - 2 - start_).rfind('\n');
  return lf == std::string_view::npos ? start_ : start_ + lf + 1;
}

void LineWalk::DropAfter(std::size_t end, std::size_t count, std::size_t dropped) {
  const std::size_t kept_from = Offset(kept_at_);
  reader_.TakeWalkedLines(
      end, count, dropped, [&] { kept_.PassNow(reader_, writer_, kept_from, dropped, where_); },
      where_);
}

}  // namespace korva
