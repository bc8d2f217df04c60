// The reading side of the line files: one input file, read by the DOS
// line rules through a large buffer (see lines/line_file.h for the rules).
//
// A line is handed out as a view into the buffer wherever its bytes stand
// there as they are (no NUL to drop, not split by a refill). For each
// buffer a mask tells the bytes that can end or change a line, so that the
// common line is found without looking at each byte, and runs of lines
// copied unchanged are walked by their caller (lines/line_walk.h).
#ifndef KORVA_LINES_LINE_READER_H_
#define KORVA_LINES_LINE_READER_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "host/catalogue.h"
#include "host/file_system.h"
#include "lines/byte_buffer.h"
#include "lines/encoding.h"
#include "lines/line_scan.h"
#include "text/call_site.h"
#include "text/text_line.h"

namespace korva {

// The allocator of a vector whose every element is written before it is
// read: the elements a resize makes are left unset, as a ByteBuffer's
// bytes are.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  template <typename U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
};

// How an input channel treats the bytes that are no text.
struct ReadRules {
  // Every byte must reach the lines, as for a file rewritten from them: a
  // NUL, and after the first 0x1A any byte but 0x1A and NUL (the padding
  // some transfer programs leave), stop the reading with 75 where they are
  // met, instead of being dropped. After the first 0x1A the rest of the
  // file is read for this at once.
  bool keep_every_byte = false;
  // The encoding of the file whose text is mixed with this one's: when one
  // is UTF-8 and the other holds Shift-JIS, the reading stops with 75 as
  // soon as that is settled (at the latest at the end of the file), the
  // standard-error line naming the UTF-8 file. A partner in ASCII can
  // clash with nothing, and this file's encoding is then not looked at.
  std::optional<FileEncoding> mixed_with;
  // A file whose lines end in LF alone (an LF, and no CR before the end
  // or a 0x1A) is one line by the DOS rules: rewritten, it would come out
  // as that one line with a CR LF added. Its reading stops with 75 when
  // the end of that line shows it, before the line is handed out. A file
  // without any LF, and an LF inside lines ended by CR, are lines as ever.
  bool refuse_lf_only = false;
};

// Where a reading stopped for what it met (ReadRules): the file the
// failure names and the line there, for a listener that reports it.
// The detail of a UTF-8 file refused beside a Shift-JIS one: the byte
// where it showed UTF-8, then the other file.
inline constexpr const char* kUtf8BesideShiftJisId =
    N_("Byte %1$s holds a UTF-8 character, and %2$s is Shift-JIS.");

struct ReadRefusal {
  TextLine file;
  int line = 0;
  bool lf_only = false;  // for ReadRules::refuse_lf_only
  bool utf8 = false;     // UTF-8 beside a Shift-JIS file, or UTF-8 with LF ends
  // For UTF-8 beside a Shift-JIS file: that file, and the byte (counted
  // from 1) where this one showed UTF-8, so that the line can name both as
  // the user knows them.
  TextLine other = {};
  std::int64_t byte = 0;
};

class LineReader {
 public:
  static constexpr std::size_t kBufferSize = 256 * 1024;

  // Who the buffer's bytes are lent to: told before they are overwritten,
  // so that bytes owed elsewhere go there first, and told of a refusal.
  class Listener {
   public:
    virtual void BeforeRefill(const LineReader& reader, CallSite where) = 0;
    virtual void Refused(ReadRefusal refusal) = 0;

   protected:
    ~Listener() = default;
  };

  LineReader(const TextLine& name, Listener& listener);
  // Opens the file `name` (FileSystem::OpenInput).
  void Open(FileSystem& files, InputLock lock, CallSite where);
  // Before the first read.
  void SetRules(ReadRules rules);

  const TextLine& name() const { return name_; }
  const FileIdentity& identity() const { return file_->identity(); }
  std::shared_ptr<HeldFile> Held() const { return file_->Held(); }
  std::int64_t Size() const { return file_->Size(); }

  // Reads the next line; fails with 62 when no byte remains and with 5 for
  // a line over kMaxTextLine bytes. The view stays valid until the next
  // call.
  std::string_view ReadLine(CallSite where) {
    // The common line: ordinary bytes up to a CR, with the byte after the
    // CR in the buffer as well, so that it tells whether an LF belongs
    // here. A 0x1A at the start is a line byte too, so it never passes for
    // one. Told here, where the caller's loop can have it inline.
    const std::size_t start = pos_;
    const std::size_t found = NextLineByte(start);
    const char* bytes = buffer_.data();
    if (found + 1 < end_ && bytes[found] == '\r' && found - start <= kMaxTextLine) {
      ++lines_read_;
      verbatim_ = bytes[found + 1] == '\n';
      raw_begin_ = start;
      pos_ = found + 1 + (verbatim_ ? 1 : 0);
      line_ = std::string_view(bytes + start, found - start);
      if (scan_buffer_) ScanLine(line_.data(), line_.size(), OffsetOf(start), where);
      return line_;
    }
    return ReadOtherLine(where);
  }
  // True when no byte remains before the end of the file or a 0x1A byte.
  bool AtEnd(CallSite where) {
    // Mostly a byte of the next line waits in the buffer: told without a call.
    if (pos_ != end_ && buffer_[pos_] != kEndMark) return false;
    return AtBufferEnd(where);
  }

  // The line read last, and where its bytes stand: when verbatim, the line
  // and a CR LF are bytes [LastLineBegin(), Position()) of the buffer.
  std::string_view LastLine() const { return line_; }
  bool LastLineVerbatim() const { return verbatim_; }
  std::size_t LastLineBegin() const { return raw_begin_; }
  std::size_t Position() const { return pos_; }
  const char* Bytes() const { return buffer_.data(); }
  // The masks of the buffer's bytes (lines/line_scan.h), for a caller that
  // walks its lines itself (lines/line_walk.h); the NUL after the bytes
  // held is flagged.
  const std::uint64_t* Masks() const { return masks_.data(); }
  // Takes bytes [Position(), end) as `count` lines read, each ending in
  // CR LF and holding no line byte, the last starting at `last_begin`;
  // `taken()` hears of them before they are looked at further.
  template <typename Taken>
  void TakeWalkedLines(std::size_t end, std::size_t count, std::size_t last_begin,
                       const Taken& taken, CallSite where);
  // Whether TakeWalkedLines scans the lines it takes for the encoding: a
  // walk that drops lines among others that need no scan can tell it of
  // them later, all at once.
  bool ScansWalkedLines() const { return scan_buffer_; }

  // What the reading has met so far (see LineFiles).
  int LineNumber() const { return lines_read_; }
  std::int64_t NulsDropped() const { return nuls_dropped_; }
  int EndMarkLineWithTextAfter() const { return end_mark_line_; }
  bool HoldsNoCr() const { return lines_read_ == 1 && last_line_open_; }
  FileEncoding EncodingSoFar() const;

 private:
  static constexpr char kEndMark = '\x1A';

  bool AtBufferEnd(CallSite where);
  bool Refill(CallSite where);
  void MeetEndMark(std::size_t at, int line, CallSite where);
  void ReadPastEndMark(std::size_t at, int line, CallSite where);
  std::string_view ReadOtherLine(CallSite where);
  std::string_view ReadLineByBytes(CallSite where);
  // The position of the first line byte at or after `from`, or `end_`.
  // The mask flags a few other low bytes too; they are passed over here.
  std::size_t NextLineByte(std::size_t from) const {
    if (from >= end_) return end_;
    std::size_t block = from / kScanBlock;
    std::uint64_t ahead = masks_[block] & (~std::uint64_t{0} << (from % kScanBlock));
    const std::size_t blocks = ScanBlocks(end_);
    for (;;) {
      while (ahead == 0) {
        if (++block == blocks) return end_;
        ahead = masks_[block];
      }
      const std::size_t at =
          block * kScanBlock + static_cast<std::size_t>(std::countr_zero(ahead));
      if (IsLineByte(static_cast<unsigned char>(buffer_[at]))) return at;
      ahead &= ahead - 1;
    }
  }
  std::int64_t OffsetOf(std::size_t at) const {
    return buffer_offset_ + static_cast<std::int64_t>(at);
  }
  // The encoding scan of the lines read (ReadRules::mixed_with).
  void ScanRun(const char* bytes, std::size_t size, std::int64_t offset, CallSite where);
  void ScanLine(const char* bytes, std::size_t size, std::int64_t offset, CallSite where);
  void ScanLines(std::size_t begin, std::size_t end, std::size_t count, CallSite where);
  void AfterScan(int line, CallSite where);
  void FinishScan(CallSite where);
  [[noreturn]] void FailNul(std::size_t at, CallSite where);
  [[noreturn]] void FailLfOnly(std::string_view line, CallSite where);
  [[noreturn]] void FailMixed(CallSite where);
  [[noreturn]] void FailOn(int code, CallSite where) const;

  TextLine name_;  // as opened, for the failure report
  Listener& listener_;
  std::unique_ptr<InputFile> file_;
  ByteBuffer buffer_;
  // Bit i of masks_[b] is set when buffer byte b * 64 + i, up to `end_`,
  // is a line byte; buffer_[end_] is a NUL, so a scan stops there. Like the
  // buffer, the masks are not set beforehand: each read writes those of the
  // blocks it filled and the block of the NUL after them, and no scan goes
  // past that.
  std::vector<std::uint64_t, UnsetAllocator<std::uint64_t>> masks_;
  std::size_t pos_ = 0;  // the next byte to read
  std::size_t end_ = 0;  // bytes held
  bool ended_ = false;   // the end of the file or a 0x1A was met
  std::int64_t buffer_offset_ = 0;  // the file position of buffer_[0]
  int lines_read_ = 0;
  std::int64_t nuls_dropped_ = 0;
  int end_mark_line_ = 0;         // see EndMarkLineWithTextAfter
  bool last_line_open_ = false;  // the line read last was ended by no CR
  ReadRules rules_;
  // The encoding is still looked for in the bytes of the lines read; off
  // once it is settled or cannot matter.
  bool scanning_ = true;
  // Scanning, and the buffer holds a byte above 0x7F or continues an open
  // sequence; what the line reads test, so that ASCII text costs one pass
  // over each buffer.
  bool scan_buffer_ = false;
  EncodingScan scan_;
  int utf8_line_ = 0;  // the line of scan_.utf8_evidence()
  // The line read last; see LastLineVerbatim.
  std::string_view line_;
  bool verbatim_ = false;
  std::size_t raw_begin_ = 0;
  TextLine gathered_;  // a line whose bytes had to be gathered
};

template <typename Taken>
void LineReader::TakeWalkedLines(std::size_t end, std::size_t count, std::size_t last_begin,
                                 const Taken& taken, CallSite where) {
  // The last of them is the line last read, as after ReadLine.
  const std::size_t begin = pos_;
  lines_read_ += static_cast<int>(count);
  pos_ = end;
  raw_begin_ = last_begin;
  verbatim_ = true;
  line_ = std::string_view(buffer_.data() + last_begin, end - 2 - last_begin);
  taken();
  if (scan_buffer_) ScanLines(begin, end, count, where);
}

}  // namespace korva

#endif  // KORVA_LINES_LINE_READER_H_
