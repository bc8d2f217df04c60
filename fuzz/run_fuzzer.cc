// Drives whole runs through the in-memory host: the input is split into the
// capacity, korva.cfg and the message file at the first two 0xFF bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/korva98.h"
#include "tests/memory_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t first = input.find('\xFF');
  std::size_t second = first == std::string_view::npos ? first : input.find('\xFF', first + 1);
  if (second == std::string_view::npos) return 0;
  korva::MemoryHost host;
  std::string capacity(input.substr(0, std::min<std::size_t>(first, 2)));
  host.arguments = capacity + " MAIL.TXT";
  host.Put("korva.cfg", std::string(input.substr(first + 1, second - first - 1)));
  host.Put("MAIL.TXT", std::string(input.substr(second + 1)));
  korva::RunKorva98(host);
  return 0;
}
