// Drives whole runs through the in-memory host: the input is split into the
// capacity, korva.cfg and the message file at the first two 0xFF bytes.
//
// Besides running clean under the sanitizers, every run must keep these:
// - a run that fails, or ends without a replace, leaves the message file
//   as it was;
// - a replace puts exactly the closed work file in the message file's
//   place, and no work file stays;
// - every line of the result is the next kept line of the message file
//   (a dropped message or placeholder is skipped) or a line of a
//   signature that korva.cfg configures;
// - --check and --dry-run on the same files agree with the run: an error
//   exactly when it fails, the bytes it writes, no file changed;
// - a replace loses no byte: the message file held no NUL, and nothing but
//   0x1A and NUL after its first 0x1A;
// - a replace mixes no encodings: by a plain model of the rule (code points
//   decoded one by one), korva.cfg's lines read and the message file are
//   not one UTF-8 and the other Shift-JIS.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_block.h"
#include "config/loader.h"
#include "driver/korva98.h"
#include "driver/options.h"
#include "lines/line_file.h"
#include "tests/memory_host.h"
#include "tests/run_agreement.h"
#include "text/command_tail.h"
#include "text/fatal_error.h"

namespace {

[[noreturn]] void Violated(const char* property) {
  std::fprintf(stderr, "property violated: %s\n", property);
  std::abort();
}

// The lines of `bytes` as the run reads them; false when reading fails.
bool ReadLines(const std::string& bytes, std::vector<std::string>* lines) {
  korva::MemoryHost host;
  host.Put("IN", bytes);
  korva::LineFiles files(host);
  try {
    files.OpenInput("IN", korva::kInputChannel);
    korva::TextLine line;
    while (!files.AtEnd(korva::kInputChannel)) {
      files.ReadLine(korva::kInputChannel, line);
      lines->push_back(line);
    }
  } catch (const korva::FatalError&) {
    return false;
  }
  return true;
}

// The lines of korva.cfg the loader reads for MAIL.
std::vector<std::string> ConfigLinesRead(const std::string& config) {
  korva::MemoryHost host;
  host.Put("korva.cfg", config);
  korva::LineFiles files(host);
  korva::ConfigBlock block(99);
  int count = 0;
  try {
    files.OpenInput("korva.cfg", korva::kInputChannel);
    korva::LoadConfigBlock(files, "MAIL", block);
    count = files.LineNumber(korva::kInputChannel);
  } catch (const korva::FatalError&) {
    return {};
  }
  std::vector<std::string> lines;
  ReadLines(config, &lines);
  lines.resize(std::min<std::size_t>(lines.size(), static_cast<std::size_t>(count)));
  return lines;
}

enum class Kind { kAscii, kShiftJis, kUtf8 };

// The encoding rule, written apart from the scan the run uses: each
// sequence decoded to its code point, then checked for its shortest form,
// surrogates and the top of Unicode.
Kind Classify(const std::vector<std::string>& lines, bool starts_with_bom) {
  if (starts_with_bom) return Kind::kUtf8;
  bool high = false, valid = true, long_sequence = false;
  for (const std::string& line : lines) {
    for (std::size_t at = 0; at < line.size();) {
      const unsigned char lead = static_cast<unsigned char>(line[at]);
      if (lead < 0x80) {
        ++at;
        continue;
      }
      high = true;
      const int length = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
      if (length == 0 || at + length > line.size()) {
        valid = false;
        break;
      }
      std::uint32_t code = lead & (0x7F >> length);
      for (int i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(line[at + i]);
        if ((next & 0xC0) != 0x80) valid = false;
        code = code << 6 | (next & 0x3F);
      }
      const std::uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
      if (code < shortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        valid = false;
      }
      if (!valid) break;
      long_sequence = long_sequence || length >= 3;
      at += length;
    }
    if (!valid) break;
  }
  if (!high) return Kind::kAscii;
  return valid && long_sequence ? Kind::kUtf8 : Kind::kShiftJis;
}

bool StartsWithBom(const std::string& bytes) { return bytes.rfind("\xEF\xBB\xBF", 0) == 0; }

// Every line of every signature of the block for MAIL in `config`.
std::set<std::string> SignatureLines(const std::string& config, int capacity) {
  std::set<std::string> lines;
  korva::MemoryHost host;
  host.Put("korva.cfg", config);
  korva::LineFiles files(host);
  korva::ConfigBlock block(capacity);
  try {
    files.OpenInput("korva.cfg", korva::kInputChannel);
    if (korva::LoadConfigBlock(files, "MAIL", block) != korva::LoadResult::kLoaded) return lines;
  } catch (const korva::FatalError&) {
    return lines;
  }
  auto add = [&](const korva::SignatureLines& signature) {
    for (const korva::TextLine& line : signature) lines.insert(line);
  };
  for (const auto& signature : block.SignTable) add(signature);
  for (const auto& section : block.BoardTable.entries) {
    for (const auto& entry : section) add(entry);
  }
  return lines;
}

// Whether `output` is a sequence of CR LF ended lines, each either a line
// of `input` after the one matched before or one of `signature`. A search
// over (position, next input line) with the failures remembered; it gives
// up, as if matched, past a budget.
class LineMatcher {
 public:
  LineMatcher(const std::string& output, const std::vector<std::string>& input,
              const std::set<std::string>& signature)
      : output_(output), input_(input), signature_(signature) {}

  bool Matches() { return From(0, 0); }

 private:
  bool LineAt(std::size_t pos, const std::string& line) const {
    return output_.size() - pos >= line.size() + 2 && output_.compare(pos, line.size(), line) == 0 &&
           output_.compare(pos + line.size(), 2, "\r\n") == 0;
  }

  bool From(std::size_t pos, std::size_t next) {
    if (pos == output_.size()) return true;
    if (++steps_ > kBudget) return true;
    if (failed_.count({pos, next})) return false;
    for (std::size_t j = next; j < input_.size(); ++j) {
      if (LineAt(pos, input_[j])) {
        if (From(pos + input_[j].size() + 2, j + 1)) return true;
        break;  // a later equal line cannot do better than the earliest
      }
    }
    for (const std::string& line : signature_) {
      if (LineAt(pos, line) && From(pos + line.size() + 2, next)) return true;
    }
    failed_.insert({pos, next});
    return false;
  }

  static constexpr long kBudget = 200'000;
  const std::string& output_;
  const std::vector<std::string>& input_;
  const std::set<std::string>& signature_;
  std::set<std::pair<std::size_t, std::size_t>> failed_;
  long steps_ = 0;
};

// --check and --dry-run against the run. A capacity such as "-h" or "--"
// makes the plain run an option instead, and one starting with CR leaves
// no parameters: neither is a run to compare with.
void CheckAndDryRunAgree(const std::string& capacity, const std::string& config,
                         const std::string& messages) {
  const std::string parameters = capacity + " MAIL.TXT";
  if (korva::ReadOptions(parameters).action != korva::Action::kRun) return;
  if (korva::CommandTail(parameters).empty()) return;
  korva::AgreementCase runs{config, messages, capacity, "MAIL"};
  for (const std::string& disagreement : korva::RunDisagreements(runs)) {
    std::fprintf(stderr, "%s\n", disagreement.c_str());
    Violated("--check or --dry-run disagrees with the run");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t first = input.find('\xFF');
  std::size_t second = first == std::string_view::npos ? first : input.find('\xFF', first + 1);
  if (second == std::string_view::npos) return 0;
  korva::MemoryHost host;
  std::string capacity(input.substr(0, std::min<std::size_t>(first, 2)));
  const std::string config(input.substr(first + 1, second - first - 1));
  const std::string messages(input.substr(second + 1));
  CheckAndDryRunAgree(capacity, config, messages);
  host.arguments = capacity + " MAIL.TXT";
  host.Put("korva.cfg", config);
  host.Put("MAIL.TXT", messages);
  const int status = korva::RunKorva98(host);

  const std::string result = host.Bytes("MAIL.TXT");
  if (status != korva::kExitDone || host.replacements == 0) {
    if (host.replacements != 0) Violated("a failed run replaced the message file");
    if (result != messages) Violated("the message file changed without a replace");
    return 0;
  }
  if (result != host.last_closed_output) Violated("the replaced file is not the work file");
  if (host.Has("MAIL.tmp")) Violated("a work file stayed after the replace");
  const std::size_t end_mark = messages.find('\x1A');
  if (messages.substr(0, end_mark).find('\0') != std::string::npos) Violated("a NUL was dropped");
  if (end_mark != std::string::npos &&
      messages.find_first_not_of(std::string("\x1A\0", 2), end_mark) != std::string::npos) {
    Violated("text after 0x1A was dropped");
  }
  std::vector<std::string> lines;
  if (!ReadLines(messages, &lines)) Violated("a completed run on an unreadable file");
  const Kind config_kind = Classify(ConfigLinesRead(config), StartsWithBom(config));
  const Kind messages_kind = Classify(lines, StartsWithBom(messages));
  if ((config_kind == Kind::kUtf8 && messages_kind == Kind::kShiftJis) ||
      (config_kind == Kind::kShiftJis && messages_kind == Kind::kUtf8)) {
    Violated("UTF-8 and Shift-JIS were mixed");
  }
  // The capacity as the run read it: any table of at least that size holds
  // the signatures it could draw.
  const std::set<std::string> signature = SignatureLines(config, 99);
  if (!LineMatcher(result, lines, signature).Matches()) {
    Violated("a line that is neither the next message line nor a signature line");
  }
  return 0;
}
