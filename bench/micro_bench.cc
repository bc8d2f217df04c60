// Micro-benchmarks of the hot path, in memory so that a regression shows
// without the disk: the line reader, the line writer and the whole message
// pass over the benchmark workload, in bytes per second.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "bench/workload.h"
#include "config/config_block.h"
#include "config/loader.h"
#include "lines/line_file.h"
#include "signer/processor.h"
#include "tests/memory_host.h"
#include "text/random_source.h"

namespace korva::bench {
namespace {

constexpr unsigned long long kMessageBytes = 8 << 20;

const std::string& Messages() {
  static const std::string text = WorkloadText(kMessageBytes, false);
  return text;
}

const std::string& Config() {
  static const std::string text = WorkloadText(0, true);
  return text;
}

// The in-memory host of the tests, holding the workload.
MemoryHost& Host() {
  static MemoryHost* host = [] {
    auto* made = new MemoryHost;
    made->Put("korva.cfg", Config());
    made->Put("MAIL.TXT", Messages());
    return made;
  }();
  return *host;
}

void BM_ReadLines(benchmark::State& state) {
  TextLine line;
  for (auto _ : state) {
    LineFiles files(Host());
    files.OpenInput("MAIL.TXT", kInputChannel);
    while (!files.AtEnd(kInputChannel)) {
      files.ReadLine(kInputChannel, line);
      benchmark::DoNotOptimize(line.data());
    }
    files.CloseAll();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Messages().size()));
}
BENCHMARK(BM_ReadLines);

// The workload's lines, written back one by one.
void BM_WriteLines(benchmark::State& state) {
  std::vector<std::string_view> lines;
  std::string_view rest = Messages();
  for (std::size_t end; (end = rest.find("\r\n")) != std::string_view::npos; rest.remove_prefix(end + 2)) {
    lines.push_back(rest.substr(0, end));
  }
  for (auto _ : state) {
    LineFiles files(Host());
    files.OpenOutput("MAIL.tmp", kOutputChannel);
    for (std::string_view line : lines) files.WriteLine(kOutputChannel, line);
    files.CloseAll();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Messages().size()));
}
BENCHMARK(BM_WriteLines);

// The configuration loaded once, then the whole pass from message file to
// work file, as a run makes it.
void BM_MessagePass(benchmark::State& state) {
  ConfigBlock block(20);
  {
    LineFiles files(Host());
    files.OpenInput("korva.cfg", kInputChannel);
    if (LoadConfigBlock(files, "MAIL", block) != LoadResult::kLoaded) {
      state.SkipWithError("the workload's korva.cfg did not load");
      return;
    }
  }
  for (auto _ : state) {
    RandomSource random;
    LineFiles files(Host());
    files.OpenInput("MAIL.TXT", kInputChannel);
    files.OpenOutput("MAIL.tmp", kOutputChannel);
    random.ReseedFromLength(files.Length(kInputChannel));
    Process(files, block, random);
    files.CloseAll();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Messages().size()));
}
BENCHMARK(BM_MessagePass);

}  // namespace
}  // namespace korva::bench

BENCHMARK_MAIN();
