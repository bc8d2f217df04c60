#include "lines/line_walk.h"

#include <string_view>
#include <utility>

#include "text/fatal_error.h"

namespace korva {

void KeptLines::Pass(const LineReader& from, LineWriter& to, std::size_t begin, std::size_t end,
                     CallSite where) {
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
  LineWriter& writer = *to_;
  if (int code = PassPendingQuietly()) FailOn(code, writer.name(), where);
}

std::size_t LineWalk::LastLineBegin(std::size_t end) const {
  const std::size_t begin = reader_.Position();
  const std::size_t lf = std::string_view(bytes_ + begin, end - 2 - begin).rfind('\n');
  return lf == std::string_view::npos ? begin : begin + lf + 1;
}

void LineWalk::DropAfter(std::size_t end, std::size_t count, std::size_t dropped) {
  reader_.TakeWalkedLines(
      end, count, dropped, [&] { kept_.PassNow(reader_, writer_, kept_from_, dropped, where_); },
      where_);
}

std::size_t LineWalk::HandOver(std::size_t end, std::size_t count, std::size_t last_begin,
                               std::size_t kept_end) {
  reader_.TakeWalkedLines(
      end, count, last_begin,
      [&] {
        if (kept_end > kept_from_) kept_.Pass(reader_, writer_, kept_from_, kept_end, where_);
      },
      where_);
  return count;
}

}  // namespace korva
