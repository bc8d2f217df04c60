// Line files on numbered channels: channel 1 reads, channel 2 writes.
//
// Reading follows the DOS line rules: CR ends a line and an LF right after
// it is consumed; an LF elsewhere is an ordinary byte, and so is a CR right
// after such LFs; NUL bytes are dropped; 0x1A ends the file. A file that is
// rewritten from what is read (the message file) is read under stricter
// rules (ReadRules): no byte of it may be lost, so a NUL, or any byte but
// 0x1A and NUL after its first 0x1A, stops the reading with 75 instead;
// and the encoding of its lines must not clash with that of the file its
// signatures come from (lines/encoding.h). Byte offsets in the texts of
// these failures count from 1 ("N バイト目", the N-th byte). Lines are
// written with CR LF, and leave in whole pages but for the file's end.
//
// The reading is a LineReader's (lines/line_reader.h), the writing a
// LineWriter's (lines/line_writer.h); the line files hold them on their
// channels, pass lines copied unchanged from one to the other, and put a
// written file in the place of one read. Every byte of the message file
// passes here: a line copied unchanged whose bytes end in CR LF is passed
// on with its neighbours as one block, written from the input buffer
// itself when it is large.
#ifndef KORVA_LINES_LINE_FILE_H_
#define KORVA_LINES_LINE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "host/file_system.h"
#include "lines/encoding.h"
#include "lines/line_reader.h"
#include "lines/line_walk.h"
#include "lines/line_writer.h"
#include "text/call_site.h"
#include "text/text_line.h"

namespace korva {

// A channel by its number, with a type for each way, so that reading on
// an output channel or writing on an input one does not compile. Whether
// the channel is open is known only when it is used (else 52).
class InputChannel {
 public:
  explicit constexpr InputChannel(int number) : number_(number) {}
  constexpr int number() const { return number_; }

 private:
  int number_;
};
class OutputChannel {
 public:
  explicit constexpr OutputChannel(int number) : number_(number) {}
  constexpr int number() const { return number_; }

 private:
  int number_;
};

// The run's two channels: korva.cfg and then the message file are read on
// the input channel, the work file is written on the output channel.
inline constexpr InputChannel kInputChannel{1};
inline constexpr OutputChannel kOutputChannel{2};

class LineFiles final : private LineReader::Listener {
 public:
  static constexpr int kChannelCount = 2;
  // Buffers start on a page and the output leaves in whole pages of it.
  static constexpr std::size_t kPageSize = ByteBuffer::kPageSize;
  static constexpr std::size_t kBufferSize = LineReader::kBufferSize;
  static_assert(LineWriter::kBufferSize == kBufferSize);
  // Lines copied unchanged in a block of at least this many bytes are
  // written straight from the input buffer in whole pages when the output
  // buffer is empty; smaller blocks join the output buffer, so that writes
  // stay large.
  static constexpr std::size_t kDirectWriteSize = LineWriter::kDirectWriteSize;

  explicit LineFiles(FileSystem& file_system);
  ~LineFiles();
  LineFiles(const LineFiles&) = delete;
  LineFiles& operator=(const LineFiles&) = delete;

  // The file a run replaces is opened with InputLock::kReplaced, and gives
  // its hold, kept here until a file written in its place has replaced it
  // (null for any other lock); a host for a run that changes nothing opens
  // every input unlocked.
  const HeldFile* OpenInput(const TextLine& name, InputChannel channel,
                            InputLock lock = InputLock::kShared,
                            CallSite where = CallSite::current());
  // Sets the rules of the input channel `channel`, before its first read;
  // a channel opened reads as ReadRules{} says.
  void SetReadRules(InputChannel channel, ReadRules rules, CallSite where = CallSite::current());
  // Fails with 55 when `name` is the file open on another channel. The
  // file is made to replace `replaces`, a hold OpenInput gave (null: none).
  void OpenOutput(const TextLine& name, OutputChannel channel, const HeldFile* replaces = nullptr,
                  CallSite where = CallSite::current());

  // Reads the next line into `line`; fails with 62 when no byte remains and
  // with 5 for a line over kMaxTextLine bytes.
  void ReadLine(InputChannel channel, TextLine& line, CallSite where = CallSite::current());
  // The same, as a view that stays valid until the next call on `channel`.
  std::string_view ReadLine(InputChannel channel, CallSite where = CallSite::current());
  // Writes the line last read on channel `from` to channel `to`, exactly as
  // WriteLine would.
  void CopyLine(InputChannel from, OutputChannel to, CallSite where = CallSite::current());
  // A walk over the plain lines from the position of input channel
  // `from` on, copying to output channel `to` (lines/line_walk.h). Between
  // this and the walk's Finish no other call on `from` may come, and on
  // `to` only writes right after a Drop.
  LineWalk WalkLines(InputChannel from, OutputChannel to, CallSite where = CallSite::current());
  // True when no byte remains before the end of the file or a 0x1A byte.
  bool AtEnd(InputChannel channel, CallSite where = CallSite::current());
  void WriteLine(OutputChannel channel, std::string_view line, CallSite where = CallSite::current());
  // Writes `lines`, lines each ending in CR LF already, as WriteLine would
  // write them one by one.
  void WriteLines(OutputChannel channel, std::string_view lines, CallSite where = CallSite::current());
  // The identity of the file open on input channel `channel`, as it was opened.
  const FileIdentity& Identity(InputChannel channel, CallSite where = CallSite::current());
  // The size of the open file, as a 32-bit signed number.
  std::int32_t Length(InputChannel channel, CallSite where = CallSite::current());

  void Close(InputChannel channel, CallSite where = CallSite::current());
  void Close(OutputChannel channel, CallSite where = CallSite::current());
  void CloseAll(CallSite where = CallSite::current());
  // After a failure: flushes what can be flushed, reports nothing, and
  // lets every file go (a work file not yet replacing removes itself).
  void CloseAllQuietly() noexcept;
  // After a failure: closes as CloseAllQuietly does and lets go of every
  // file this run still holds (the written files waiting to replace
  // another, and the files they would replace, among them), so that nothing is held while the run waits.
  void ReleaseAll() noexcept;

  // What a reading has met so far on an input channel, for a listener that
  // reports it: the number of the line read last (0 before the first), the
  // NUL bytes dropped, and the line on which a 0x1A ended the file with
  // bytes left after it (0 when none; a channel keeping every byte fails
  // there instead). All 0 for a channel not open.
  int LineNumber(InputChannel channel) const;
  std::int64_t NulsDropped(InputChannel channel) const;
  int EndMarkLineWithTextAfter(InputChannel channel) const;
  // True when everything read on `channel` was one line that no CR ended:
  // a file whose lines end in LF alone. Known from the end of the file on.
  bool HoldsNoCr(InputChannel channel) const;
  // The encoding the lines read so far on input channel `channel` show
  // (kAscii for one whose partner is ASCII, which is not looked at).
  FileEncoding EncodingSoFar(InputChannel channel, CallSite where = CallSite::current()) const;
  // Set when a reading stopped with 75 under its ReadRules.
  const std::optional<ReadRefusal>& LastRefusal() const { return refusal_; }

  // Puts the file `from`, written and closed in this run, in the place of
  // `to`, the file held since OpenInput gave it, read and closed in this
  // run, in one step (OutputFile::Replace): `to` must be unchanged since it
  // was opened. Fails with 55 when either is open and with 53 when either
  // is not such a file; a failure names `to` by the name it was opened by.
  void RenameFile(const TextLine& from, const HeldFile& to, CallSite where = CallSite::current());

 private:
  // A channel holds a reader or a writer.
  struct Channel {
    std::unique_ptr<LineReader> reader;
    std::unique_ptr<LineWriter> writer;
    const FileIdentity& identity() const {
      return reader ? reader->identity() : writer->identity();
    }
  };

  Channel* Slot(int channel, CallSite where);
  LineReader& Reader(InputChannel channel, CallSite where);
  LineWriter& Writer(OutputChannel channel, CallSite where);
  const LineReader* ReaderIfOpen(InputChannel channel) const;
  void CloseSlot(int channel, CallSite where);
  // Fails with 55 when `name` is the file open on a channel.
  void IdentifyClosed(const TextLine& name, CallSite where);
  // LineReader::Listener.
  void BeforeRefill(const LineReader& reader, CallSite where) override;
  void Refused(ReadRefusal refusal) override { refusal_ = std::move(refusal); }

  FileSystem& file_system_;
  Channel channels_[kChannelCount];
  // A file opened to be replaced, by the name it was opened by.
  struct Held {
    TextLine name;
    std::shared_ptr<HeldFile> file;
  };
  // A written file, closed and held until it replaces another.
  struct Written {
    TextLine name;
    std::unique_ptr<OutputFile> file;
  };
  // The written files closed in this run, and the files held to be
  // replaced.
  std::vector<Written> written_;
  std::vector<Held> held_;
  // The lines copied unchanged and those a walk keeps, on their way to
  // the output.
  KeptLines kept_;
  std::optional<ReadRefusal> refusal_;
};

}  // namespace korva

#endif  // KORVA_LINES_LINE_FILE_H_
