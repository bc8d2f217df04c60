// Line files over a memory host of their own, what the tests of lines/
// start from: `auto& [host, files] = fixture;` names the two.
#ifndef KORVA_TESTS_MEMORY_LINE_FILES_H_
#define KORVA_TESTS_MEMORY_LINE_FILES_H_

#include <string>

#include "lines/line_file.h"
#include "tests/memory_host.h"

namespace korva {

struct MemoryFiles {
  MemoryFiles() = default;
  // IN.TXT holding `input`, opened on the input channel.
  explicit MemoryFiles(const std::string& input) {
    host.Put("IN.TXT", input);
    files.OpenInput("IN.TXT", kInputChannel);
  }

  MemoryHost host;
  LineFiles files{host};
};

}  // namespace korva

#endif  // KORVA_TESTS_MEMORY_LINE_FILES_H_
