// Writes the benchmark workload into a directory: korva.cfg and a message
// file MAIL.TXT of about the requested size (whole messages, so a little
// more).
//
//   make_workload [--long] DIR SIZE   SIZE in bytes, or with a K, M or G suffix
//
// --long writes messages of about 1 KB with more excluded destinations
// instead of the mixed short ones (see bench/workload.h).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/workload.h"

namespace {

unsigned long long ParseSize(const char* text) {
  char* end = nullptr;
  unsigned long long size = std::strtoull(text, &end, 10);
  switch (*end) {
    case 'K': case 'k': size <<= 10; break;
    case 'M': case 'm': size <<= 20; break;
    case 'G': case 'g': size <<= 30; break;
    default: break;
  }
  return size;
}

std::FILE* Create(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::perror(path.c_str());
    std::exit(1);
  }
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  const bool long_mode = argc == 4 && std::string_view(argv[1]) == "--long";
  if (argc != 3 && !long_mode) {
    std::fprintf(stderr, "usage: make_workload [--long] DIR SIZE[K|M|G]\n");
    return 2;
  }
  const std::string dir = argv[argc - 2];
  const unsigned long long size = ParseSize(argv[argc - 1]);
  const auto mode = long_mode ? korva::bench::WorkloadMode::kLong : korva::bench::WorkloadMode::kMixed;

  for (bool config : {true, false}) {
    const std::string path = dir + (config ? "/korva.cfg" : "/MAIL.TXT");
    std::FILE* file = Create(path);
    auto write = [&](std::string_view bytes) {
      if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        std::perror(path.c_str());
        std::exit(1);
      }
    };
    if (config) korva::bench::WriteWorkloadConfig(write);
    else korva::bench::WriteWorkloadMessages(size, write, mode);
    if (std::fclose(file) != 0) {
      std::perror(path.c_str());
      return 1;
    }
  }
  return 0;
}
