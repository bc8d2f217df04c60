// Micro-benchmarks of the hot path, in memory so that a regression shows
// without the disk: the line reader, the line writer and the whole message
// pass over the benchmark workload, in bytes per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "bench/workload.h"
#include "config/config_block.h"
#include "config/loader.h"
#include "text/host.h"
#include "signer/processor.h"
#include "text/line_file.h"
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

// Serves "korva.cfg" and any other name as the message file straight from
// memory, and counts what is written without keeping it.
class BenchHost final : public Host {
 public:
  std::size_t written = 0;

  int CommandArguments(std::string* text) override {
    text->clear();
    return 0;
  }
  int OpenInput(const std::string& name, std::unique_ptr<InputFile>* file) override {
    *file = std::make_unique<Input>(name == "korva.cfg" ? Config() : Messages(), name);
    return 0;
  }
  int CreateOutput(const std::string& name, std::unique_ptr<OutputFile>* file) override {
    *file = std::make_unique<Output>(written, name);
    return 0;
  }
  int Identify(const std::string& name, FileIdentity* identity) override {
    identity->folded_name = name;
    return 0;
  }
  int ReplaceFile(const std::string&, const std::string&) override { return 0; }
  ClockReading Now() override { return {}; }
  void Show(std::string_view) override {}
  bool Interactive() override { return false; }
  void WaitForKey() override {}

 private:
  class Input final : public InputFile {
   public:
    Input(std::string_view bytes, const std::string& name) : bytes_(bytes) {
      identity_.folded_name = name;
    }
    int Read(char* buffer, std::size_t capacity, std::size_t* count) override {
      *count = std::min(capacity, bytes_.size() - pos_);
      std::memcpy(buffer, bytes_.data() + pos_, *count);
      pos_ += *count;
      return 0;
    }
    std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    const FileIdentity& identity() const override { return identity_; }

   private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    FileIdentity identity_;
  };

  class Output final : public OutputFile {
   public:
    Output(std::size_t& written, const std::string& name) : written_(written) {
      identity_.folded_name = name;
    }
    int Write(const char* data, std::size_t size) override {
      benchmark::DoNotOptimize(data);
      written_ += size;
      return 0;
    }
    int Close() override { return 0; }
    const FileIdentity& identity() const override { return identity_; }

   private:
    std::size_t& written_;
    FileIdentity identity_;
  };
};

void BM_ReadLines(benchmark::State& state) {
  BenchHost host;
  TextLine line;
  for (auto _ : state) {
    LineFiles files(host);
    files.OpenInput("MAIL.TXT", 1);
    while (!files.AtEnd(1)) {
      files.ReadLine(1, line);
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
  BenchHost host;
  for (auto _ : state) {
    LineFiles files(host);
    files.OpenOutput("MAIL.tmp", 2);
    for (std::string_view line : lines) files.WriteLine(2, line);
    files.CloseAll();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Messages().size()));
}
BENCHMARK(BM_WriteLines);

// The configuration loaded once, then the whole pass from message file to
// work file, as a run makes it.
void BM_MessagePass(benchmark::State& state) {
  BenchHost host;
  ConfigBlock block(20);
  {
    LineFiles files(host);
    files.OpenInput("korva.cfg", 1);
    if (LoadConfigBlock(files, "MAIL", block) != LoadResult::kLoaded) {
      state.SkipWithError("the workload's korva.cfg did not load");
      return;
    }
  }
  for (auto _ : state) {
    RandomSource random;
    LineFiles files(host);
    files.OpenInput("MAIL.TXT", 1);
    files.OpenOutput("MAIL.tmp", 2);
    random.ReseedFromLength(files.Length(1));
    Process(files, block, random);
    files.CloseAll();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Messages().size()));
}
BENCHMARK(BM_MessagePass);

}  // namespace
}  // namespace korva::bench

BENCHMARK_MAIN();
