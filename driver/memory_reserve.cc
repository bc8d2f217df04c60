#include "driver/memory_reserve.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>
#include <utility>

#include "driver/outcome.h"
#include "ground/dos_errors.h"
#include "text/fatal_error.h"

namespace korva {
namespace {

// Enough for the exception, the unwinding and the report's few lines.
constexpr std::size_t kReserveSize = 64 * 1024;

// The new-handler takes no argument, so the room it gives back is the
// process's, as the handler is.
char* reserve = nullptr;

void GiveBackReserveAndFail() {
  std::free(std::exchange(reserve, nullptr));
  throw std::bad_alloc();
}

}  // namespace

// malloc, not new (std::nothrow): that one would raise and catch a
// std::bad_alloc inside, and the exception itself may find no room.
MemoryReserve::MemoryReserve() {
  reserve = static_cast<char*>(std::malloc(kReserveSize));
  std::set_new_handler(GiveBackReserveAndFail);
}

MemoryReserve::~MemoryReserve() {
  std::set_new_handler(nullptr);
  std::free(std::exchange(reserve, nullptr));
}

bool MemoryReserve::held() const { return reserve != nullptr; }

int ReportOutOfMemoryWithoutHost() {
  // In English: looking up a translation could need the memory that ran out.
  // The texts are literals, each ended by a NUL.
  std::fputs(kConventions.program_prefix.data(), stderr);
  std::fputs(ErrorExplanationId(err::kOutOfStringSpace), stderr);
  std::fputs(ErrorCodeMark(err::kOutOfStringSpace), stderr);
  std::fputs(kConventions.text_line_end.data(), stderr);  // a text stream: the system's own line end
  return kExitFatal;
}

}  // namespace korva
