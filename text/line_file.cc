#include "text/line_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "text/fatal_error.h"

namespace korva {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kNul = '\0';
constexpr char kEndOfFile = '\x1A';

// Bytes that need more than copying while a line is read.
constexpr bool IsSpecialByte(unsigned char c) {
  return c == kCr || c == kLf || c == kNul || c == static_cast<unsigned char>(kEndOfFile);
}

// The end of the run of ordinary bytes starting at `from`. All special
// bytes are below 0x1B, so eight bytes at a time are first tested for any
// byte below 0x1B; a word that has one is looked at byte by byte.
std::size_t OrdinaryRunEnd(const char* bytes, std::size_t from, std::size_t end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  std::size_t pos = from;
  for (;;) {
    while (pos + 8 <= end) {
      std::uint64_t word;
      std::memcpy(&word, bytes + pos, sizeof word);
      if (((word - kOnes * 0x1B) & ~word & kHighBits) != 0) break;
      pos += 8;
    }
    // A TAB, say, is below 0x1B without being special: look at these eight
    // bytes one by one, then go on a word at a time.
    std::size_t stop = std::min(pos + 8, end);
    for (; pos < stop; ++pos) {
      if (IsSpecialByte(static_cast<unsigned char>(bytes[pos]))) return pos;
    }
    if (pos == end) return end;
  }
}

}  // namespace

struct LineFiles::Channel {
  TextLine name;  // as opened, for the failure report
  std::unique_ptr<InputFile> input;
  std::unique_ptr<OutputFile> output;
  std::vector<char> buffer;
  std::size_t pos = 0;  // input: next byte to read; output: bytes held
  std::size_t end = 0;  // input: bytes held
  bool ended = false;   // input: the end of the file or a 0x1A was met
  std::int64_t buffer_offset = 0;  // input: file position of buffer[0]
  int lines_read = 0;
  std::int64_t nuls_dropped = 0;
  int end_mark_line = 0;  // input: see EndMarkLineWithTextAfter

  // A 0x1A at buffer[at], on line `line`, ends the file.
  void MeetEndMark(std::size_t at, int line) {
    ended = true;
    pos = end;
    if (buffer_offset + static_cast<std::int64_t>(at) + 1 < input->Size()) end_mark_line = line;
  }

  const FileIdentity& identity() const { return input ? input->identity() : output->identity(); }
};

LineFiles::LineFiles(Host& host) : host_(host) {}

LineFiles::~LineFiles() { CloseAllQuietly(); }

LineFiles::Channel& LineFiles::OpenChannel(int channel, Where where) {
  if (channel < 1 || channel > kChannelCount || !channels_[channel - 1]) Fail(err::kBadFileName, where);
  return *channels_[channel - 1];
}

LineFiles::Channel& LineFiles::InputChannel(int channel, Where where) {
  Channel& open = OpenChannel(channel, where);
  if (!open.input) Fail(err::kBadFileName, where);
  return open;
}

LineFiles::Channel& LineFiles::OutputChannel(int channel, Where where) {
  Channel& open = OpenChannel(channel, where);
  if (!open.output) Fail(err::kBadFileName, where);
  return open;
}

void LineFiles::OpenInput(const TextLine& name, int channel, Where where) {
  if (channel < 1 || channel > kChannelCount) Fail(err::kBadFileName, where);
  if (channels_[channel - 1]) Fail(err::kFileAlreadyOpen, where);
  auto opened = std::make_unique<Channel>();
  opened->name = name;
  if (int code = host_.OpenInput(name, &opened->input)) FailOn(code, name, where);
  opened->buffer.resize(kBufferSize);
  channels_[channel - 1] = std::move(opened);
}

void LineFiles::FailIfOpen(const TextLine& name, Where where) {
  FileIdentity identity;
  if (int code = host_.Identify(name, &identity)) FailOn(code, name, where);
  for (const auto& open : channels_) {
    if (open && open->identity().SameFileAs(identity)) FailOn(err::kFileAlreadyOpen, name, where);
  }
}

void LineFiles::OpenOutput(const TextLine& name, int channel, Where where) {
  if (channel < 1 || channel > kChannelCount) Fail(err::kBadFileName, where);
  if (channels_[channel - 1]) Fail(err::kFileAlreadyOpen, where);
  FailIfOpen(name, where);
  auto created = std::make_unique<Channel>();
  created->name = name;
  if (int code = host_.CreateOutput(name, &created->output)) FailOn(code, name, where);
  created->buffer.resize(kBufferSize);
  channels_[channel - 1] = std::move(created);
}

bool LineFiles::Refill(Channel& input, Where where) {
  if (input.ended) return false;
  std::size_t count = 0;
  if (int code = input.input->Read(input.buffer.data(), input.buffer.size(), &count)) {
    FailOn(code, input.name, where);
  }
  input.buffer_offset += static_cast<std::int64_t>(input.end);
  input.pos = 0;
  input.end = count;
  if (count == 0) input.ended = true;
  return count != 0;
}

bool LineFiles::AtEnd(int channel, Where where) {
  Channel& input = InputChannel(channel, where);
  if (input.pos == input.end && !Refill(input, where)) return true;
  if (input.buffer[input.pos] == kEndOfFile) {
    // Nothing after a 0x1A is ever read.
    input.MeetEndMark(input.pos, input.lines_read + 1);
    return true;
  }
  return false;
}

void LineFiles::ReadLine(int channel, TextLine& line, Where where) {
  Channel& input = InputChannel(channel, where);
  if (AtEnd(channel, where)) FailOn(err::kInputPastEnd, input.name, where);
  ++input.lines_read;
  line.clear();
  bool after_bare_lf = false;  // the last byte kept is an LF that ended no line
  for (;;) {
    if (input.pos == input.end && !Refill(input, where)) return;  // last line, no CR
    const char* bytes = input.buffer.data();
    std::size_t run = OrdinaryRunEnd(bytes, input.pos, input.end);
    if (run > input.pos) {
      if (line.size() + (run - input.pos) > kMaxTextLine) {
        FailOn(err::kIllegalArgument, input.name, where);
      }
      line.append(bytes + input.pos, run - input.pos);
      input.pos = run;
      after_bare_lf = false;
      continue;
    }
    char special = bytes[input.pos++];
    if (special == kNul) {
      ++input.nuls_dropped;
      continue;
    }
    if (special == kEndOfFile) {
      input.MeetEndMark(input.pos - 1, input.lines_read);
      return;
    }
    if (special == kCr && !after_bare_lf) {
      if (input.pos < input.end || Refill(input, where)) {
        if (input.buffer[input.pos] == kLf) ++input.pos;
      }
      return;
    }
    if (line.size() == kMaxTextLine) FailOn(err::kIllegalArgument, input.name, where);
    line.push_back(special);
    after_bare_lf = special == kLf;
  }
}

void LineFiles::Flush(Channel& output, Where where) {
  if (output.pos == 0) return;
  std::size_t held = output.pos;
  output.pos = 0;
  if (int code = output.output->Write(output.buffer.data(), held)) {
    FailOn(code, output.name, where);
  }
}

void LineFiles::WriteLine(int channel, std::string_view line, Where where) {
  Channel& output = OutputChannel(channel, where);
  if (output.buffer.size() - output.pos < line.size() + 2) Flush(output, where);
  char* to = output.buffer.data() + output.pos;
  std::memcpy(to, line.data(), line.size());
  to[line.size()] = kCr;
  to[line.size() + 1] = kLf;
  output.pos += line.size() + 2;
}

std::int32_t LineFiles::Length(int channel, Where where) {
  Channel& input = InputChannel(channel, where);
  // Sizes beyond 2 GiB wrap, as a 32-bit signed length does.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(input.input->Size()));
}

const LineFiles::Channel* LineFiles::InputIfOpen(int channel) const {
  if (channel < 1 || channel > kChannelCount) return nullptr;
  const Channel* open = channels_[channel - 1].get();
  return open && open->input ? open : nullptr;
}

int LineFiles::LineNumber(int channel) const {
  const Channel* input = InputIfOpen(channel);
  return input ? input->lines_read : 0;
}

std::int64_t LineFiles::NulsDropped(int channel) const {
  const Channel* input = InputIfOpen(channel);
  return input ? input->nuls_dropped : 0;
}

int LineFiles::EndMarkLineWithTextAfter(int channel) const {
  const Channel* input = InputIfOpen(channel);
  return input ? input->end_mark_line : 0;
}

void LineFiles::Close(int channel, Where where) {
  if (channel < 1 || channel > kChannelCount) Fail(err::kBadFileName, where);
  std::unique_ptr<Channel> closing = std::move(channels_[channel - 1]);
  if (!closing) return;
  if (closing->input) {
    read_.push_back(closing->input->identity());
    return;
  }
  Flush(*closing, where);
  if (int code = closing->output->Close()) FailOn(code, closing->name, where);
  written_.push_back(std::move(closing->output));
}

void LineFiles::CloseAll(Where where) {
  for (int channel = 1; channel <= kChannelCount; ++channel) Close(channel, where);
}

void LineFiles::CloseAllQuietly() noexcept {
  for (auto& open : channels_) {
    std::unique_ptr<Channel> closing = std::move(open);
    if (!closing || !closing->output) continue;
    if (closing->pos > 0) closing->output->Write(closing->buffer.data(), closing->pos);
    closing->output->Close();
  }
}

void LineFiles::RenameFile(const TextLine& from, const TextLine& to, Where where) {
  FailIfOpen(from, where);
  FailIfOpen(to, where);
  FileIdentity source, target;
  if (int code = host_.Identify(from, &source)) FailOn(code, from, where);
  if (int code = host_.Identify(to, &target)) FailOn(code, to, where);
  auto written = std::find_if(written_.begin(), written_.end(), [&](const auto& file) {
    return file->identity().SameFileAs(source);
  });
  // The last reading counts: the same file may have been read twice.
  auto read = std::find_if(read_.rbegin(), read_.rend(), [&](const FileIdentity& identity) {
    return identity.SameFileAs(target);
  });
  if (written == written_.end()) FailOn(err::kFileNotFound, from, where);
  if (read == read_.rend()) FailOn(err::kFileNotFound, to, where);
  // The report names the file being replaced: the one the user named.
  if (int code = (*written)->Replace(to, *read)) FailOn(code, to, where);
  written_.erase(written);
}

}  // namespace korva
