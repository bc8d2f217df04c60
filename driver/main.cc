// korva98: inserts random signatures into a file of outgoing messages.
#include <new>

#include "driver/korva98.h"
#include "driver/memory_reserve.h"
#include "platform/system_host.h"

int main(int argc, char** argv) {
  korva::MemoryReserve reserve;
  if (!reserve.held()) return korva::ReportOutOfMemoryWithoutHost();
  try {
    std::unique_ptr<korva::Host> host = korva::MakeSystemHost(argc, argv);
    return korva::RunKorva98(*host);
  } catch (const std::bad_alloc&) {
    return korva::ReportOutOfMemoryWithoutHost();  // no host could be made
  }
}
