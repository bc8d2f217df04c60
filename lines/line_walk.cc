#include "lines/line_walk.h"

#include <string_view>

namespace korva {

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
