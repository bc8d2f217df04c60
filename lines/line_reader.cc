#include "lines/line_reader.h"

#include <algorithm>
#include <bit>
#include <string>
#include <utility>

#include "ground/byte_order_mark.h"
#include "host/catalogue.h"
#include "text/fatal_error.h"

namespace korva {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kNul = '\0';

// The byte at file offset `offset` as the texts count it.
std::string ByteNumber(std::int64_t offset) { return std::to_string(offset + 1); }

}  // namespace

LineReader::LineReader(const TextLine& name, Listener& listener)
    : name_(name), listener_(listener) {}

void LineReader::Open(FileSystem& files, InputLock lock, CallSite where) {
  if (int code = files.OpenInput(name_, lock, &file_)) {
    korva::FailOn(code, name_, files.TakeFailureCause(), where);
  }
  buffer_.resize(kBufferSize + 2);  // and the two NULs after the bytes
  masks_.resize(ScanBlocks(kBufferSize) + 1);
  // Before the first read the buffer holds no bytes, and its end is
  // flagged as after every read, so that a walk finds no line there.
  buffer_[0] = kNul;
  buffer_[1] = kNul;
  masks_[0] = 1;
}

void LineReader::SetRules(ReadRules rules) {
  rules_ = std::move(rules);
  // Against an ASCII partner nothing clashes: the encoding is not needed.
  const auto& partner = rules_.mixed_with;
  scanning_ = !(partner && partner->encoding == Encoding::kAscii);
}

void LineReader::FailOn(int code, CallSite where) const { korva::FailOn(code, name_, where); }

bool LineReader::Refill(CallSite where) {
  if (ended_) return false;
  // The buffer is about to be overwritten: what it still owes goes first.
  listener_.BeforeRefill(*this, where);
  verbatim_ = false;
  std::size_t count = 0;
  if (int code = file_->Read(buffer_.data(), kBufferSize, &count)) FailOn(code, where);
  buffer_offset_ += static_cast<std::int64_t>(end_);
  pos_ = 0;
  end_ = count;
  MaskLineBytes(buffer_.data(), count, masks_.data());
  const std::string_view bytes(buffer_.data(), count);
  scan_buffer_ = scanning_ && (scan_.open() || SkipAscii(bytes.data(), count) < count);
  // A NUL after the bytes read, flagged as a line byte: scans stop there.
  // The byte after it is set too, as a pair read there takes it in.
  buffer_[count] = kNul;
  buffer_[count + 1] = kNul;
  std::uint64_t& last = masks_[count / kScanBlock];
  const std::uint64_t end_bit = std::uint64_t{1} << (count % kScanBlock);
  last = count % kScanBlock == 0 ? end_bit : last | end_bit;
  // Told here, where no byte has been dropped yet.
  if (scanning_ && buffer_offset_ == 0 && StartsWithByteOrderMark(bytes)) {
    scan_.StartsWithByteOrderMark();
    AfterScan(1, where);
  }
  if (count == 0) {
    ended_ = true;
    FinishScan(where);
  }
  return count != 0;
}

// A 0x1A at buffer_[at], on line `line`, ends the file.
void LineReader::MeetEndMark(std::size_t at, int line, CallSite where) {
  ended_ = true;
  if (rules_.keep_every_byte) {
    ReadPastEndMark(at, line, where);
  } else {
    pos_ = end_;
    if (OffsetOf(at) + 1 < file_->Size()) end_mark_line_ = line;
  }
  FinishScan(where);
}

// The rest of the file after the 0x1A at buffer_[at] may hold padding only.
// The buffer is read over; the reader is then at the end, with nothing
// left to read.
void LineReader::ReadPastEndMark(std::size_t at, int line, CallSite where) {
  listener_.BeforeRefill(*this, where);
  verbatim_ = false;
  for (std::size_t from = at + 1;; from = 0) {
    for (; from < end_; ++from) {
      const char c = buffer_[from];
      if (c == kNul || c == kEndMark) continue;
      listener_.Refused(ReadRefusal{name_, line});
      korva::FailOn(err::kPathAccess, name_,
                    DetailText{N_("Byte %1$s, after the 0x1A that ends the file, holds text."),
                               {ByteNumber(OffsetOf(from))}},
                    where);
    }
    std::size_t count = 0;
    if (int code = file_->Read(buffer_.data(), kBufferSize, &count)) FailOn(code, where);
    buffer_offset_ += static_cast<std::int64_t>(end_);
    end_ = count;
    if (count == 0) break;
  }
  pos_ = 0;
  buffer_[0] = kNul;
  buffer_[1] = kNul;
  masks_[0] = 1;
}

// Bytes of the line being read, standing at file offset `offset`.
void LineReader::ScanRun(const char* bytes, std::size_t size, std::int64_t offset,
                         CallSite where) {
  scan_.Scan(bytes, size, offset);
  AfterScan(lines_read_, where);
}

// The same for a whole line, read last.
void LineReader::ScanLine(const char* bytes, std::size_t size, std::int64_t offset,
                          CallSite where) {
  scan_.Scan(bytes, size, offset);
  scan_.EndLine();
  AfterScan(lines_read_, where);
}

// Whole lines ended by CR LF, buffer_[begin, end), the last `count` read.
void LineReader::ScanLines(std::size_t begin, std::size_t end, std::size_t count,
                           CallSite where) {
  const bool had_evidence = scan_.utf8_evidence() != EncodingScan::kNone;
  const int lines_before = lines_read_ - static_cast<int>(count);
  scan_.Scan(buffer_.data() + begin, end - begin, OffsetOf(begin));
  int line = lines_before;
  if (!had_evidence && scan_.utf8_evidence() != EncodingScan::kNone) {
    // These lines hold no CR but the one ending each.
    const char* bytes = buffer_.data();
    const auto evidence = static_cast<std::size_t>(scan_.utf8_evidence() - buffer_offset_);
    line += 1 + static_cast<int>(std::count(bytes + begin, bytes + evidence, kCr));
  }
  AfterScan(line, where);
}

// After a scan on line `line`: notes where UTF-8 first showed, and stops
// the reading when the encoding now settled clashes with the partner's.
void LineReader::AfterScan(int line, CallSite where) {
  if (utf8_line_ == 0 && scan_.utf8_evidence() != EncodingScan::kNone) utf8_line_ = line;
  if (!scan_.settled()) return;
  scanning_ = false;
  scan_buffer_ = false;
  if (rules_.mixed_with && Clash(rules_.mixed_with->encoding, scan_.encoding())) FailMixed(where);
}

// The end of the file: what was read settles the encoding.
void LineReader::FinishScan(CallSite where) {
  if (!scanning_) return;
  scanning_ = false;
  scan_buffer_ = false;
  scan_.EndLine();
  if (rules_.mixed_with && Clash(rules_.mixed_with->encoding, scan_.encoding())) FailMixed(where);
}

void LineReader::FailNul(std::size_t at, CallSite where) {
  listener_.Refused(ReadRefusal{name_, lines_read_});
  korva::FailOn(err::kPathAccess, name_,
                DetailText{N_("Byte %1$s is a NUL character."), {ByteNumber(OffsetOf(at))}}, where);
}

// The command that fixes the file is the driver's to add: it names the
// file as the user knows it.
void LineReader::FailLfOnly(std::string_view line, CallSite where) {
  // UTF-8 as well (a byte-order mark, or UTF-8 in its one line), it is
  // mended by the command that converts it.
  EncodingScan scan;
  scan.Scan(line.data(), line.size(), 0);
  scan.EndLine();
  const bool utf8 = StartsWithByteOrderMark(line) || scan.encoding() == Encoding::kUtf8;
  listener_.Refused(ReadRefusal{name_, 1, true, utf8});
  korva::FailOn(err::kPathAccess, name_,
                DetailText{N_("Its lines end in LF alone, so korva98 would read it as one line."), {}},
                where);
}

// The failure names the UTF-8 file, where it showed, and the other one.
void LineReader::FailMixed(CallSite where) {
  const FileEncoding& partner = *rules_.mixed_with;
  FileEncoding utf8 = partner;
  TextLine other = name_;
  if (partner.encoding != Encoding::kUtf8) {
    utf8 = {Encoding::kUtf8, name_, utf8_line_, scan_.utf8_evidence()};
    other = partner.file;
  }
  listener_.Refused(ReadRefusal{utf8.file, utf8.line, false, true, other, utf8.offset + 1});
  korva::FailOn(err::kPathAccess, utf8.file,
                DetailText{kUtf8BesideShiftJisId, {ByteNumber(utf8.offset), std::string(other)}},
                where);
}

bool LineReader::AtBufferEnd(CallSite where) {
  if (pos_ == end_ && !Refill(where)) return true;
  if (buffer_[pos_] == kEndMark) {
    // Nothing after a 0x1A is ever read.
    MeetEndMark(pos_, lines_read_ + 1, where);
    return true;
  }
  return false;
}

// A line too long, or one that does not end in a CR standing with the
// byte after it in the buffer.
std::string_view LineReader::ReadOtherLine(CallSite where) {
  const std::size_t start = pos_;
  const std::size_t found = NextLineByte(start);
  if (found + 1 < end_ && buffer_[found] == kCr) {
    ++lines_read_;
    FailOn(err::kIllegalArgument, where);  // over kMaxTextLine
  }
  if (AtEnd(where)) FailOn(err::kInputPastEnd, where);
  ++lines_read_;
  return ReadLineByBytes(where);
}

// Every other line: one that holds an LF, a NUL or a 0x1A, runs to the end
// of the file or over the end of the buffer. Its bytes are gathered.
std::string_view LineReader::ReadLineByBytes(CallSite where) {
  TextLine& line = gathered_;
  line.clear();
  bool after_bare_lf = false;  // the last byte kept is an LF that ended no line
  // A first line too long to hold, its lines ended by LF alone: a Unix
  // save of a large file, refused as such rather than as a long line.
  const auto too_long = [&] {
    if (rules_.refuse_lf_only && lines_read_ == 1 && line.find(kLf) != TextLine::npos &&
        line.find(kCr) == TextLine::npos) {
      FailLfOnly(line, where);
    }
    FailOn(err::kIllegalArgument, where);
  };
  for (;;) {
    if (pos_ == end_ && !Refill(where)) {  // last line, no CR
      last_line_open_ = true;
      break;
    }
    const char* bytes = buffer_.data();
    std::size_t run = NextLineByte(pos_);
    if (run > pos_) {
      if (line.size() + (run - pos_) > kMaxTextLine) too_long();
      line.append(bytes + pos_, run - pos_);
      if (scan_buffer_) ScanRun(bytes + pos_, run - pos_, OffsetOf(pos_), where);
      pos_ = run;
      after_bare_lf = false;
      continue;
    }
    char special = bytes[pos_++];
    if (special == kNul) {
      if (rules_.keep_every_byte) FailNul(pos_ - 1, where);
      ++nuls_dropped_;
      continue;
    }
    if (special == kEndMark) {
      if (scan_buffer_) scan_.EndLine();
      MeetEndMark(pos_ - 1, lines_read_, where);
      last_line_open_ = true;
      break;
    }
    if (scan_buffer_) ScanRun(&special, 1, OffsetOf(pos_ - 1), where);
    if (special == kCr && !after_bare_lf) {
      if (pos_ < end_ || Refill(where)) {
        if (buffer_[pos_] == kLf) ++pos_;
      }
      break;
    }
    if (line.size() == kMaxTextLine) too_long();
    line.push_back(special);
    after_bare_lf = special == kLf;
  }
  if (rules_.refuse_lf_only && last_line_open_ && lines_read_ == 1 &&
      line.find(kLf) != TextLine::npos && line.find(kCr) == TextLine::npos) {
    FailLfOnly(line, where);
  }
  if (scan_buffer_) {
    scan_.EndLine();
    AfterScan(lines_read_, where);
  }
  line_ = line;
  verbatim_ = false;
  return line_;
}

FileEncoding LineReader::EncodingSoFar() const {
  const std::int64_t evidence = scan_.utf8_evidence();
  const Encoding encoding = scan_.encoding();
  if (encoding != Encoding::kUtf8) return {encoding, name_, 0, 0};
  return {encoding, name_, utf8_line_, evidence};
}

}  // namespace korva
