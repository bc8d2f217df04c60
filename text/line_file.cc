#include "text/line_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "text/fatal_error.h"
#include "text/line_scan.h"

namespace korva {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kNul = '\0';
constexpr char kEndOfFile = '\x1A';

// The details of the refusals of ReadRules, Shift-JIS; N counts from 1.
// (N) バイト目に NUL 文字があります
constexpr std::string_view kNulAt =
    " \x83o\x83" "C\x83g\x96\xDA\x82\xC9 NUL \x95\xB6\x8E\x9A\x82\xAA\x82\xA0\x82\xE8"
    "\x82\xDC\x82\xB7";
// 0x1A より後ろの (N) バイト目に文字があります
constexpr std::string_view kAfterEndMark = "0x1A \x82\xE6\x82\xE8\x8C\xE3\x82\xEB\x82\xCC ";
constexpr std::string_view kTextAt =
    " \x83o\x83" "C\x83g\x96\xDA\x82\xC9\x95\xB6\x8E\x9A\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7";
// (N) バイト目に UTF-8 の文字があります。
// (FILE) はシフトJIS なので、iconv -f UTF-8 -t CP932 で変換してください
constexpr std::string_view kUtf8At =
    " \x83o\x83" "C\x83g\x96\xDA\x82\xC9 UTF-8 \x82\xCC\x95\xB6\x8E\x9A\x82\xAA\x82\xA0\x82\xE8"
    "\x82\xDC\x82\xB7\x81" "B";
constexpr std::string_view kOtherIsShiftJis =
    " \x82\xCD\x83V\x83t\x83gJIS \x82\xC8\x82\xCC\x82\xC5\x81" "Aiconv -f UTF-8 -t CP932 "
    "\x82\xC5\x95\xCF\x8A\xB7\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The byte at file offset `offset` as the texts count it.
std::string ByteNumber(std::int64_t offset) { return std::to_string(offset + 1); }

// A channel's buffer, its bytes not set beforehand: the pages of a large
// buffer a small file never reaches are then never touched, and so take
// no memory. It starts on a page, so that whole pages of it are whole
// pages for the system to copy.
class ByteBuffer {
 public:
  void resize(std::size_t size) {
    bytes_.reset(static_cast<char*>(::operator new[](size, kPageAlignment)));
    size_ = size;
  }
  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  char& operator[](std::size_t at) { return bytes_[at]; }
  char operator[](std::size_t at) const { return bytes_[at]; }

 private:
  static constexpr std::align_val_t kPageAlignment{LineFiles::kPageSize};
  struct Release {
    void operator()(char* bytes) const { ::operator delete[](bytes, kPageAlignment); }
  };
  std::unique_ptr<char[], Release> bytes_;
  std::size_t size_ = 0;
};

}  // namespace

struct LineFiles::Channel {
  TextLine name;  // as opened, for the failure report
  std::unique_ptr<InputFile> input;
  std::unique_ptr<OutputFile> output;
  ByteBuffer buffer;
  std::size_t pos = 0;  // input: next byte to read; output: bytes held
  std::size_t end = 0;  // input: bytes held
  bool ended = false;   // input: the end of the file or a 0x1A was met
  std::int64_t buffer_offset = 0;  // input: file position of buffer[0]
  int lines_read = 0;
  std::int64_t nuls_dropped = 0;
  int end_mark_line = 0;  // input: see EndMarkLineWithTextAfter
  bool last_line_open = false;  // input: the line read last was ended by no CR
  ReadRules rules;        // input
  // input: the encoding is still looked for in the bytes of the lines
  // read; off once it is settled or cannot matter.
  bool scanning = true;
  // input: scanning, and the buffer holds a byte above 0x7F or continues
  // an open sequence; what the line reads test, so that ASCII text costs
  // one pass over each buffer.
  bool scan_buffer = false;
  EncodingScan scan;
  int utf8_line = 0;  // input: the line of scan.utf8_evidence()

  // input: the file offset of buffer[at].
  std::int64_t OffsetOf(std::size_t at) const {
    return buffer_offset + static_cast<std::int64_t>(at);
  }

  // input: the line last read. When `verbatim`, the line and a CR LF are
  // bytes [raw_begin, pos) of the buffer, so copying it passes them on.
  std::string_view line;
  bool verbatim = false;
  std::size_t raw_begin = 0;
  TextLine gathered;  // a line whose bytes had to be gathered
  // input: bit i of masks[b] is set when buffer byte b * 64 + i, up to
  // `end`, is a line byte; buffer[end] is a NUL, so a scan stops there.
  std::vector<std::uint64_t> masks;

  // The position of the first line byte at or after `from`, or `end`. The
  // mask flags a few other low bytes too; they are passed over here.
  std::size_t NextLineByte(std::size_t from) const {
    if (from >= end) return end;
    std::size_t block = from / kScanBlock;
    std::uint64_t ahead = masks[block] & (~std::uint64_t{0} << (from % kScanBlock));
    const std::size_t blocks = ScanBlocks(end);
    for (;;) {
      while (ahead == 0) {
        if (++block == blocks) return end;
        ahead = masks[block];
      }
      const std::size_t at = block * kScanBlock + static_cast<std::size_t>(std::countr_zero(ahead));
      if (IsLineByte(static_cast<unsigned char>(buffer[at]))) return at;
      ahead &= ahead - 1;
    }
  }

  const FileIdentity& identity() const { return input ? input->identity() : output->identity(); }
};

LineFiles::LineFiles(FileSystem& file_system) : file_system_(file_system) {}

LineFiles::~LineFiles() { CloseAllQuietly(); }

LineFiles::Channel& LineFiles::OpenChannel(int channel, CallSite where) {
  if (channel < 1 || channel > kChannelCount || !channels_[channel - 1]) Fail(err::kBadFileName, where);
  return *channels_[channel - 1];
}

LineFiles::Channel& LineFiles::InputChannel(int channel, CallSite where) {
  Channel& open = OpenChannel(channel, where);
  if (!open.input) Fail(err::kBadFileName, where);
  return open;
}

LineFiles::Channel& LineFiles::OutputChannel(int channel, CallSite where) {
  Channel& open = OpenChannel(channel, where);
  if (!open.output) Fail(err::kBadFileName, where);
  return open;
}

void LineFiles::OpenInput(const TextLine& name, int channel, InputLock lock, CallSite where) {
  if (channel < 1 || channel > kChannelCount) Fail(err::kBadFileName, where);
  if (channels_[channel - 1]) Fail(err::kFileAlreadyOpen, where);
  auto opened = std::make_unique<Channel>();
  opened->name = name;
  if (int code = file_system_.OpenInput(name, lock, &opened->input)) {
    FailOn(code, name, where);
  }
  opened->buffer.resize(kBufferSize + 2);  // and the two NULs after the bytes
  opened->masks.resize(ScanBlocks(kBufferSize) + 1);
  channels_[channel - 1] = std::move(opened);
}

void LineFiles::SetReadRules(int channel, ReadRules rules, CallSite where) {
  Channel& input = InputChannel(channel, where);
  input.rules = std::move(rules);
  // Against an ASCII partner nothing clashes: the encoding is not needed.
  const auto& partner = input.rules.mixed_with;
  input.scanning = !(partner && partner->encoding == Encoding::kAscii);
}

FileIdentity LineFiles::IdentifyClosed(const TextLine& name, CallSite where) {
  FileIdentity identity;
  if (int code = file_system_.Identify(name, &identity)) FailOn(code, name, where);
  for (const auto& open : channels_) {
    if (open && open->identity().SameFileAs(identity)) FailOn(err::kFileAlreadyOpen, name, where);
  }
  return identity;
}

void LineFiles::OpenOutput(const TextLine& name, int channel, CallSite where) {
  if (channel < 1 || channel > kChannelCount) Fail(err::kBadFileName, where);
  if (channels_[channel - 1]) Fail(err::kFileAlreadyOpen, where);
  IdentifyClosed(name, where);
  auto created = std::make_unique<Channel>();
  created->name = name;
  // Memory first: running out of it then leaves no file behind.
  created->buffer.resize(kBufferSize);
  if (int code = file_system_.CreateOutput(name, &created->output)) {
    if (code == err::kFileExists) FailOn(code, name, std::string(LeftOverWorkFileDetail()), where);
    FailOn(code, name, where);
  }
  channels_[channel - 1] = std::move(created);
}

bool LineFiles::Refill(Channel& input, CallSite where) {
  if (input.ended) return false;
  // The buffer is about to be overwritten: what it still owes the output
  // goes there first.
  if (pending_.from == &input) PassPending(where);
  input.verbatim = false;
  std::size_t count = 0;
  if (int code = input.input->Read(input.buffer.data(), kBufferSize, &count)) {
    FailOn(code, input.name, where);
  }
  input.buffer_offset += static_cast<std::int64_t>(input.end);
  input.pos = 0;
  input.end = count;
  MaskLineBytes(input.buffer.data(), count, input.masks.data());
  const std::string_view bytes(input.buffer.data(), count);
  input.scan_buffer =
      input.scanning && (input.scan.open() || SkipAscii(bytes.data(), count) < count);
  // A NUL after the bytes read, flagged as a line byte: scans stop there.
  // The byte after it is set too, as a pair read there takes it in.
  input.buffer[count] = kNul;
  input.buffer[count + 1] = kNul;
  std::uint64_t& last = input.masks[count / kScanBlock];
  const std::uint64_t end_bit = std::uint64_t{1} << (count % kScanBlock);
  last = count % kScanBlock == 0 ? end_bit : last | end_bit;
  // Told here, where no byte has been dropped yet.
  if (input.scanning && input.buffer_offset == 0 && bytes.starts_with(kByteOrderMark)) {
    input.scan.StartsWithByteOrderMark();
    AfterScan(input, 1, where);
  }
  if (count == 0) {
    input.ended = true;
    FinishScan(input, where);
  }
  return count != 0;
}

// A 0x1A at buffer[at], on line `line`, ends the file.
void LineFiles::MeetEndMark(Channel& input, std::size_t at, int line, CallSite where) {
  input.ended = true;
  if (input.rules.keep_every_byte) {
    ReadPastEndMark(input, at, line, where);
  } else {
    input.pos = input.end;
    if (input.OffsetOf(at) + 1 < input.input->Size()) input.end_mark_line = line;
  }
  FinishScan(input, where);
}

// The rest of the file after the 0x1A at buffer[at] may hold padding only.
// The buffer is read over; the channel is then at the end, with nothing
// left to read.
void LineFiles::ReadPastEndMark(Channel& input, std::size_t at, int line, CallSite where) {
  if (pending_.from == &input) PassPending(where);
  input.verbatim = false;
  for (std::size_t from = at + 1;; from = 0) {
    for (; from < input.end; ++from) {
      const char c = input.buffer[from];
      if (c == kNul || c == kEndOfFile) continue;
      refusal_ = ReadRefusal{input.name, line};
      FailOn(err::kPathAccess, input.name,
             std::string(kAfterEndMark) + ByteNumber(input.OffsetOf(from)) + std::string(kTextAt),
             where);
    }
    std::size_t count = 0;
    if (int code = input.input->Read(input.buffer.data(), kBufferSize, &count)) {
      FailOn(code, input.name, where);
    }
    input.buffer_offset += static_cast<std::int64_t>(input.end);
    input.end = count;
    if (count == 0) break;
  }
  input.pos = 0;
  input.buffer[0] = kNul;
  input.buffer[1] = kNul;
  input.masks[0] = 1;
}

// Bytes of the line being read, standing at file offset `offset`.
void LineFiles::ScanRun(Channel& input, const char* bytes, std::size_t size, std::int64_t offset,
                        CallSite where) {
  input.scan.Scan(bytes, size, offset);
  AfterScan(input, input.lines_read, where);
}

// The same for a whole line, read last.
void LineFiles::ScanLine(Channel& input, const char* bytes, std::size_t size, std::int64_t offset,
                         CallSite where) {
  input.scan.Scan(bytes, size, offset);
  input.scan.EndLine();
  AfterScan(input, input.lines_read, where);
}

// Whole lines ended by CR LF, buffer[begin, end), the last `count` read.
void LineFiles::ScanLines(Channel& input, std::size_t begin, std::size_t end, std::size_t count,
                          CallSite where) {
  const bool had_evidence = input.scan.utf8_evidence() != EncodingScan::kNone;
  const int lines_before = input.lines_read - static_cast<int>(count);
  input.scan.Scan(input.buffer.data() + begin, end - begin, input.OffsetOf(begin));
  int line = lines_before;
  if (!had_evidence && input.scan.utf8_evidence() != EncodingScan::kNone) {
    // These lines hold no CR but the one ending each.
    const char* bytes = input.buffer.data();
    const auto evidence = static_cast<std::size_t>(input.scan.utf8_evidence() - input.buffer_offset);
    line += 1 + static_cast<int>(std::count(bytes + begin, bytes + evidence, kCr));
  }
  AfterScan(input, line, where);
}

// After a scan on line `line`: notes where UTF-8 first showed, and stops
// the reading when the encoding now settled clashes with the partner's.
void LineFiles::AfterScan(Channel& input, int line, CallSite where) {
  if (input.utf8_line == 0 && input.scan.utf8_evidence() != EncodingScan::kNone) {
    input.utf8_line = line;
  }
  if (!input.scan.settled()) return;
  input.scanning = false;
  input.scan_buffer = false;
  if (input.rules.mixed_with && Clash(input.rules.mixed_with->encoding, input.scan.encoding())) {
    FailMixed(input, where);
  }
}

// The end of the file: what was read settles the encoding.
void LineFiles::FinishScan(Channel& input, CallSite where) {
  if (!input.scanning) return;
  input.scanning = false;
  input.scan_buffer = false;
  input.scan.EndLine();
  if (input.rules.mixed_with && Clash(input.rules.mixed_with->encoding, input.scan.encoding())) {
    FailMixed(input, where);
  }
}

void LineFiles::FailNul(Channel& input, std::size_t at, CallSite where) {
  refusal_ = ReadRefusal{input.name, input.lines_read};
  FailOn(err::kPathAccess, input.name, ByteNumber(input.OffsetOf(at)) + std::string(kNulAt), where);
}

// The failure names the UTF-8 file, where it showed, and the other one.
void LineFiles::FailMixed(Channel& input, CallSite where) {
  const FileEncoding& partner = *input.rules.mixed_with;
  FileEncoding utf8 = partner;
  TextLine other = input.name;
  if (partner.encoding != Encoding::kUtf8) {
    utf8 = {Encoding::kUtf8, input.name, input.utf8_line, input.scan.utf8_evidence()};
    other = partner.file;
  }
  refusal_ = ReadRefusal{utf8.file, utf8.line};
  FailOn(err::kPathAccess, utf8.file,
         ByteNumber(utf8.offset) + std::string(kUtf8At) + other + std::string(kOtherIsShiftJis),
         where);
}

bool LineFiles::AtEnd(int channel, CallSite where) { return AtEnd(InputChannel(channel, where), where); }

bool LineFiles::AtEnd(Channel& input, CallSite where) {
  // Mostly a byte of the next line waits in the buffer: told without a call.
  if (input.pos != input.end && input.buffer[input.pos] != kEndOfFile) return false;
  return AtBufferEnd(input, where);
}

bool LineFiles::AtBufferEnd(Channel& input, CallSite where) {
  if (input.pos == input.end && !Refill(input, where)) return true;
  if (input.buffer[input.pos] == kEndOfFile) {
    // Nothing after a 0x1A is ever read.
    MeetEndMark(input, input.pos, input.lines_read + 1, where);
    return true;
  }
  return false;
}

void LineFiles::ReadLine(int channel, TextLine& line, CallSite where) {
  line.assign(ReadLine(channel, where));
}

std::string_view LineFiles::ReadLine(int channel, CallSite where) {
  Channel& input = InputChannel(channel, where);
  // The common line: ordinary bytes up to a CR, with the byte after the CR
  // in the buffer as well, so that it tells whether an LF belongs here. A
  // 0x1A at the start is a line byte too, so it never passes for one.
  const std::size_t start = input.pos;
  const std::size_t found = input.NextLineByte(start);
  const char* bytes = input.buffer.data();
  if (found + 1 < input.end && bytes[found] == kCr) {
    ++input.lines_read;
    if (found - start > kMaxTextLine) FailOn(err::kIllegalArgument, input.name, where);
    input.verbatim = bytes[found + 1] == kLf;
    input.raw_begin = start;
    input.pos = found + 1 + (input.verbatim ? 1 : 0);
    input.line = std::string_view(bytes + start, found - start);
    if (input.scan_buffer) {
      ScanLine(input, input.line.data(), input.line.size(), input.OffsetOf(start), where);
    }
    return input.line;
  }
  if (AtEnd(input, where)) FailOn(err::kInputPastEnd, input.name, where);
  ++input.lines_read;
  return ReadLineByBytes(input, where);
}

// Every other line: one that holds an LF, a NUL or a 0x1A, runs to the end
// of the file or over the end of the buffer. Its bytes are gathered.
std::string_view LineFiles::ReadLineByBytes(Channel& input, CallSite where) {
  TextLine& line = input.gathered;
  line.clear();
  bool after_bare_lf = false;  // the last byte kept is an LF that ended no line
  for (;;) {
    if (input.pos == input.end && !Refill(input, where)) {  // last line, no CR
      input.last_line_open = true;
      break;
    }
    const char* bytes = input.buffer.data();
    std::size_t run = input.NextLineByte(input.pos);
    if (run > input.pos) {
      if (line.size() + (run - input.pos) > kMaxTextLine) {
        FailOn(err::kIllegalArgument, input.name, where);
      }
      line.append(bytes + input.pos, run - input.pos);
      if (input.scan_buffer) {
        ScanRun(input, bytes + input.pos, run - input.pos, input.OffsetOf(input.pos), where);
      }
      input.pos = run;
      after_bare_lf = false;
      continue;
    }
    char special = bytes[input.pos++];
    if (special == kNul) {
      if (input.rules.keep_every_byte) FailNul(input, input.pos - 1, where);
      ++input.nuls_dropped;
      continue;
    }
    if (special == kEndOfFile) {
      if (input.scan_buffer) input.scan.EndLine();
      MeetEndMark(input, input.pos - 1, input.lines_read, where);
      input.last_line_open = true;
      break;
    }
    if (input.scan_buffer) ScanRun(input, &special, 1, input.OffsetOf(input.pos - 1), where);
    if (special == kCr && !after_bare_lf) {
      if (input.pos < input.end || Refill(input, where)) {
        if (input.buffer[input.pos] == kLf) ++input.pos;
      }
      break;
    }
    if (line.size() == kMaxTextLine) FailOn(err::kIllegalArgument, input.name, where);
    line.push_back(special);
    after_bare_lf = special == kLf;
  }
  if (input.scan_buffer) {
    input.scan.EndLine();
    AfterScan(input, input.lines_read, where);
  }
  input.line = line;
  input.verbatim = false;
  return input.line;
}

void LineFiles::Flush(Channel& output, CallSite where) {
  if (output.pos == 0) return;
  std::size_t held = output.pos;
  output.pos = 0;
  if (int code = output.output->Write(output.buffer.data(), held)) {
    FailOn(code, output.name, where);
  }
}

// The output buffer is written only when full, and a large block straight
// from where it stands only in whole pages while the buffer is empty: the
// file grows by whole pages until it is closed, so that the system never
// has to merge a part of a page with the next write.
int LineFiles::AppendQuietly(Channel& output, const char* data, std::size_t size) {
  const std::size_t capacity = output.buffer.size();
  for (;;) {
    if (output.pos == 0 && size >= kDirectWriteSize) {
      // Copying it into the output buffer would only add a pass over its bytes.
      const std::size_t pages = size & ~(kPageSize - 1);
      if (int code = output.output->Write(data, pages)) return code;
      data += pages;
      size -= pages;
    }
    const std::size_t taken = std::min(size, capacity - output.pos);
    std::memcpy(output.buffer.data() + output.pos, data, taken);
    output.pos += taken;
    if (output.pos < capacity) return 0;
    output.pos = 0;
    if (int code = output.output->Write(output.buffer.data(), capacity)) return code;
    data += taken;
    size -= taken;
    if (size == 0) return 0;
  }
}

void LineFiles::Append(Channel& output, const char* data, std::size_t size, CallSite where) {
  if (int code = AppendQuietly(output, data, size)) FailOn(code, output.name, where);
}

int LineFiles::PassPendingQuietly() {
  if (!pending_.to) return 0;
  PassThrough pass = std::exchange(pending_, PassThrough{});
  return AppendQuietly(*pass.to, pass.from->buffer.data() + pass.begin, pass.end - pass.begin);
}

void LineFiles::PassPending(CallSite where) {
  if (!pending_.to) return;
  Channel& output = *pending_.to;
  if (int code = PassPendingQuietly()) FailOn(code, output.name, where);
}

void LineFiles::WriteLine(int channel, std::string_view line, CallSite where) {
  Channel& output = OutputChannel(channel, where);
  PassPending(where);
  if (output.buffer.size() - output.pos < line.size() + 2) {
    Append(output, line.data(), line.size(), where);
    Append(output, "\r\n", 2, where);
    return;
  }
  char* to = output.buffer.data() + output.pos;
  std::memcpy(to, line.data(), line.size());
  to[line.size()] = kCr;
  to[line.size() + 1] = kLf;
  output.pos += line.size() + 2;
}

void LineFiles::WriteLines(int channel, std::string_view lines, CallSite where) {
  Channel& output = OutputChannel(channel, where);
  PassPending(where);
  Append(output, lines.data(), lines.size(), where);
}

void LineFiles::CopyLine(int from, int to, CallSite where) {
  Channel& input = InputChannel(from, where);
  Channel& output = OutputChannel(to, where);
  if (!input.verbatim) {
    WriteLine(to, input.line, where);
    return;
  }
  // The bytes as read are the bytes WriteLine would write: they join the
  // block of the lines copied before when they follow it in the buffer.
  if (pending_.from == &input && pending_.to == &output && pending_.end == input.raw_begin) {
    pending_.end = input.pos;
    return;
  }
  PassPending(where);
  pending_ = PassThrough{&input, &output, input.raw_begin, input.pos};
}

namespace {

// The lines TakeLines took: the position after the last one's CR LF, where
// that line starts, and how many there are.
struct TakenLines {
  std::size_t end = 0;
  std::size_t last_begin = 0;
  std::size_t count = 0;
  // The CR of the line the run stopped before for its stops, when that
  // line ends in CR LF and has no line byte; else 0, as also for a CR that
  // is the buffer's first byte (that line is then left to ReadLine).
  std::size_t stop_cr = 0;
};

// True when bytes[at] and bytes[at + 1] are CR LF.
inline bool CrLfAt(const char* bytes, std::size_t at) {
  std::uint16_t pair;
  std::memcpy(&pair, bytes + at, sizeof pair);
  constexpr std::uint16_t kCrLf = std::endian::native == std::endian::little ? 0x0A0D : 0x0D0A;
  return pair == kCrLf;
}

// Lengths a run of lines stops before: bit n of `short_lengths` for a
// length n below 64, compared one by one above.
class StopLengths {
 public:
  StopLengths(std::size_t one, std::size_t other) : one_(one), other_(other) {
    for (std::size_t length : {one, other}) {
      if (length < 64) short_lengths_ |= std::uint64_t{1} << length;
    }
  }
  bool operator()(const char*, std::size_t length) const {
    if (length < 64) return (short_lengths_ >> length) & 1;
    return length == one_ || length == other_ || length > kMaxTextLine;
  }

 private:
  std::size_t one_;
  std::size_t other_;
  std::uint64_t short_lengths_ = 0;
};

// Lines a run stops before by their first two bytes (LinePrefixes), and
// lines too long to read.
class StopPrefixes {
 public:
  explicit StopPrefixes(const LinePrefixes& prefixes) : prefixes_(prefixes) {}
  bool operator()(const char* line, std::size_t length) const {
    if (length > kMaxTextLine) return true;
    return length >= 2 && prefixes_.Holds(line[0], line[1]);
  }

 private:
  const LinePrefixes& prefixes_;
};

// The lines from `pos` on that end in CR LF and hold no line byte, up to
// one that `stops`. Kept apart from the channel so that the loop has its
// values in registers: the mask word of the block at hand, with the bits
// before the next line cleared. The NUL byte at `end`, flagged in the
// masks, stops it there, and tells a CR just before it from a CR LF.
template <typename Stops>
TakenLines TakeLines(const char* bytes, const std::uint64_t* masks, std::size_t pos,
                     const Stops& stops) {
  TakenLines taken;
  std::size_t block = pos / kScanBlock;
  std::uint64_t mask = masks[block] & (~std::uint64_t{0} << (pos % kScanBlock));
  for (;;) {
    while (mask == 0) mask = masks[++block];
    const std::size_t found = block * kScanBlock + static_cast<std::size_t>(std::countr_zero(mask));
    if (!CrLfAt(bytes, found)) {
      if (IsLineByte(static_cast<unsigned char>(bytes[found]))) break;
      mask &= mask - 1;  // a TAB, say: part of the line
      continue;
    }
    if (stops(bytes + pos, found - pos)) {
      taken.stop_cr = found;
      break;
    }
    taken.last_begin = pos;
    pos = found + 2;
    ++taken.count;
    if (pos % kScanBlock >= 2) {
      mask &= mask - 1;  // the CR
      mask &= mask - 1;  // the LF right after it
    } else {
      block = pos / kScanBlock;  // the LF, or the next byte, opens the next block
      mask = masks[block] & (~std::uint64_t{0} << (pos % kScanBlock));
    }
  }
  taken.end = pos;
  return taken;
}

}  // namespace

void LinePrefixes::Add(char first, char second) {
  const auto one = static_cast<unsigned char>(first);
  const auto two = static_cast<unsigned char>(second);
  first_[one / 64] |= std::uint64_t{1} << (one % 64);
  second_[two / 64] |= std::uint64_t{1} << (two % 64);
}

template <typename Stops>
LineRun LineFiles::CopyLinesUntil(int from, int to, const Stops& stops, bool read_next,
                                  CallSite where) {
  Channel& input = InputChannel(from, where);
  Channel& output = OutputChannel(to, where);
  const std::size_t begin = input.pos;
  if (begin >= input.end) return {};
  const char* bytes = input.buffer.data();
  const TakenLines taken = TakeLines(bytes, input.masks.data(), begin, stops);
  LineRun run{taken.count, false, {}};
  if (taken.count > 0) {
    // The last of them is the line last read, as after ReadLine.
    input.lines_read += static_cast<int>(taken.count);
    input.pos = taken.end;
    input.raw_begin = taken.last_begin;
    input.verbatim = true;
    input.line = std::string_view(bytes + taken.last_begin, taken.end - 2 - taken.last_begin);
    if (pending_.from == &input && pending_.to == &output && pending_.end == begin) {
      pending_.end = taken.end;
    } else {
      PassPending(where);
      pending_ = PassThrough{&input, &output, begin, taken.end};
    }
    if (input.scan_buffer) ScanLines(input, begin, taken.end, taken.count, where);
  }
  // The line stopped before, already found: read as ReadLine reads it,
  // unless it is too long, which ReadLine reports.
  const std::size_t length = taken.stop_cr - taken.end;
  if (!read_next || taken.stop_cr == 0 || length > kMaxTextLine) return run;
  ++input.lines_read;
  input.verbatim = true;
  input.raw_begin = taken.end;
  input.pos = taken.stop_cr + 2;
  input.line = std::string_view(bytes + taken.end, length);
  if (input.scan_buffer) {
    ScanLine(input, input.line.data(), input.line.size(), input.OffsetOf(taken.end), where);
  }
  run.read = true;
  run.line = input.line;
  return run;
}

std::size_t LineFiles::CopyLinesNotOfLength(int from, int to, std::size_t stop_length,
                                            std::size_t other_stop_length, CallSite where) {
  return CopyLinesUntil(from, to, StopLengths(stop_length, other_stop_length), false, where).copied;
}

LineRun LineFiles::CopyLinesNotOfLengthThenRead(int from, int to, std::size_t stop_length,
                                                std::size_t other_stop_length, CallSite where) {
  return CopyLinesUntil(from, to, StopLengths(stop_length, other_stop_length), true, where);
}

LineRun LineFiles::CopyLinesNotStartingWithThenRead(int from, int to,
                                                    const LinePrefixes& prefixes, CallSite where) {
  return CopyLinesUntil(from, to, StopPrefixes(prefixes), true, where);
}

std::int32_t LineFiles::Length(int channel, CallSite where) {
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

bool LineFiles::HoldsNoCr(int channel) const {
  const Channel* input = InputIfOpen(channel);
  return input && input->lines_read == 1 && input->last_line_open;
}

std::int64_t LineFiles::NulsDropped(int channel) const {
  const Channel* input = InputIfOpen(channel);
  return input ? input->nuls_dropped : 0;
}

int LineFiles::EndMarkLineWithTextAfter(int channel) const {
  const Channel* input = InputIfOpen(channel);
  return input ? input->end_mark_line : 0;
}

FileEncoding LineFiles::EncodingSoFar(int channel, CallSite where) const {
  const Channel* input = InputIfOpen(channel);
  if (!input) Fail(err::kBadFileName, where);
  const std::int64_t evidence = input->scan.utf8_evidence();
  const Encoding encoding = input->scan.encoding();
  if (encoding != Encoding::kUtf8) return {encoding, input->name, 0, 0};
  return {encoding, input->name, input->utf8_line, evidence};
}

void LineFiles::Close(int channel, CallSite where) {
  if (channel < 1 || channel > kChannelCount) Fail(err::kBadFileName, where);
  Channel* open = channels_[channel - 1].get();
  if (open && (pending_.from == open || pending_.to == open)) PassPending(where);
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

void LineFiles::CloseAll(CallSite where) {
  // A failure stops the loop and leaves the later channels open; CloseAllQuietly can still close
  // them.
  for (int channel = 1; channel <= kChannelCount; ++channel) Close(channel, where);
}

void LineFiles::CloseAllQuietly() noexcept {
  PassPendingQuietly();
  for (auto& open : channels_) {
    std::unique_ptr<Channel> closing = std::move(open);
    if (!closing || !closing->output) continue;
    // The failure being reported already is the one that counts.
    if (closing->pos > 0) (void)closing->output->Write(closing->buffer.data(), closing->pos);
    (void)closing->output->Close();
  }
  written_.clear();
}

void LineFiles::ReleaseAll() noexcept {
  CloseAllQuietly();
  written_.clear();
  read_.clear();
}

// Both files must be closed, with from written and to read through this object, else
// kFileNotFound. The identity from that reading goes to Replace, which refuses a target changed
// since.
void LineFiles::RenameFile(const TextLine& from, const TextLine& to, CallSite where) {
  const FileIdentity source = IdentifyClosed(from, where);
  const FileIdentity target = IdentifyClosed(to, where);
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
  if (int code = (*written)->Replace(to, *read)) {
    if ((*written)->Replaced()) FailOn(code, to, std::string(ReplacedNotDurableDetail()), where);
    FailOn(code, to, where);
  }
  // Reached only on success: after a failed Replace the work file stays in written_ and so remains
  // held.
  written_.erase(written);
}

}  // namespace korva
