/*
 * Keeps a table of numbered channels, each holding a line reader, a line writer or nothing, and
 * moves lines between them. Copied lines may wait in `kept_` as a block of the reader's buffer, so
 * other writes, refills and closes pass that block on first. To replace a file, OpenInput holds it
 * in `held_`, OpenOutput makes a work file for that handle, Close moves the work file to
 * `written_`, and RenameFile puts it in place and drops both entries.
 */
#include "lines/line_file.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "text/fatal_error.h"

namespace korva {

LineFiles::LineFiles(FileSystem& file_system) : file_system_(file_system) {}

LineFiles::~LineFiles() { CloseAllQuietly(); }

LineFiles::Channel* LineFiles::Slot(int channel, CallSite where) {
  // Channels count from 1 and the array from 0: channel 1 is channels_[0]. Number 0 or
  // kChannelCount + 1 fails before an index is formed.
  if (channel < 1 || channel > kChannelCount) Fail(err::kBadFileName, where);
  return &channels_[channel - 1];
}

LineReader& LineFiles::Reader(InputChannel channel, CallSite where) {
  Channel* slot = Slot(channel.number(), where);
  if (!slot->reader) Fail(err::kBadFileName, where);
  return *slot->reader;
}

LineWriter& LineFiles::Writer(OutputChannel channel, CallSite where) {
  Channel* slot = Slot(channel.number(), where);
  if (!slot->writer) Fail(err::kBadFileName, where);
  return *slot->writer;
}

// Gives null for a number out of range as for a channel without a reader, so that the queries
// built on it can answer 0 or false where Reader would fail.
const LineReader* LineFiles::ReaderIfOpen(InputChannel channel) const {
  const int number = channel.number();
  if (number < 1 || number > kChannelCount) return nullptr;
  return channels_[number - 1].reader.get();
}

const HeldFile* LineFiles::OpenInput(const TextLine& name, InputChannel channel, InputLock lock,
                                     CallSite where) {
  Channel* slot = Slot(channel.number(), where);
  if (slot->reader || slot->writer) Fail(err::kFileAlreadyOpen, where);
  auto reader = std::make_unique<LineReader>(name, static_cast<Listener&>(*this));
  reader->Open(file_system_, lock, where);
  std::shared_ptr<HeldFile> held = reader->Held();
  // The slot is filled only after Open has succeeded, so a failed open leaves the channel free.
  slot->reader = std::move(reader);
  if (!held) return nullptr;
  // Sharing the handle here keeps the file held after its reader is closed. The pointer returned
  // is the key OpenOutput and RenameFile look up, and is good until RenameFile or ReleaseAll drops
  // the entry.
  held_.push_back({name, std::move(held)});
  return held_.back().file.get();
}

void LineFiles::SetReadRules(InputChannel channel, ReadRules rules, CallSite where) {
  Reader(channel, where).SetRules(std::move(rules));
}

void LineFiles::IdentifyClosed(const TextLine& name, CallSite where) {
  FileIdentity identity;
  if (int code = file_system_.Identify(name, &identity)) FailOn(code, name, where);
  // Only open channels are compared: a file that was read and then closed may be named again, even
  // while it is still held.
  for (const Channel& open : channels_) {
    if (!open.reader && !open.writer) continue;
    if (int code = SameFileError(open.identity(), identity)) FailOn(code, name, where);
  }
}

void LineFiles::OpenOutput(const TextLine& name, OutputChannel channel, const HeldFile* replaces,
                           CallSite where) {
  Channel* slot = Slot(channel.number(), where);
  if (slot->reader || slot->writer) Fail(err::kFileAlreadyOpen, where);
  IdentifyClosed(name, where);
  std::shared_ptr<HeldFile> target;
  if (replaces) {
    // Found by address, to turn the caller's plain pointer back into shared ownership. An unknown
    // handle fails before any work file is created.
    auto held = std::find_if(held_.begin(), held_.end(),
                             [&](const Held& h) { return h.file.get() == replaces; });
    if (held == held_.end()) FailOn(err::kFileNotFound, name, where);
    target = held->file;
  }
  auto writer = std::make_unique<LineWriter>(name);
  writer->Create(file_system_, target, where);
  slot->writer = std::move(writer);
}

std::string_view LineFiles::ReadLine(InputChannel channel, CallSite where) {
  return Reader(channel, where).ReadLine(where);
}

void LineFiles::ReadLine(InputChannel channel, TextLine& line, CallSite where) {
  line.assign(ReadLine(channel, where));
}

bool LineFiles::AtEnd(InputChannel channel, CallSite where) { return Reader(channel, where).AtEnd(where); }

void LineFiles::WriteLine(OutputChannel channel, std::string_view line, CallSite where) {
  LineWriter& writer = Writer(channel, where);
  // Lines copied earlier must reach the file before this one: after copying A and B, writing C
  // must give A, B, C.
  kept_.PassPending(where);
  writer.WriteLine(line, where);
}

void LineFiles::WriteLines(OutputChannel channel, std::string_view lines, CallSite where) {
  LineWriter& writer = Writer(channel, where);
  kept_.PassPending(where);
  writer.Append(lines.data(), lines.size(), where);
}

// A refill reuses the buffer the pending block lies in, so the block goes out first; one taken
// from another reader can stay.
void LineFiles::BeforeRefill(const LineReader& reader, CallSite where) {
  if (kept_.From(reader)) kept_.PassPending(where);
}

void LineFiles::CopyLine(InputChannel from, OutputChannel to, CallSite where) {
  LineReader& reader = Reader(from, where);
  LineWriter& writer = Writer(to, where);
  // A line whose bytes differ from what WriteLine would write cannot join the block; WriteLine
  // passes the block on first, so the order holds.
  if (!reader.LastLineVerbatim()) {
    WriteLine(to, reader.LastLine(), where);
    return;
  }
  // The bytes as read are the bytes WriteLine would write: they join the
  // block of the lines copied before when they follow it in the buffer.
  kept_.Pass(reader, writer, reader.LastLineBegin(), reader.Position(), where);
}

LineWalk LineFiles::WalkLines(InputChannel from, OutputChannel to, CallSite where) {
  return LineWalk(kept_, Reader(from, where), Writer(to, where), where);
}

const FileIdentity& LineFiles::Identity(InputChannel channel, CallSite where) {
  return Reader(channel, where).identity();
}

// A file of 3 GiB (3221225472 bytes) gives -1073741824, and one of exactly 4 GiB gives 0.
std::int32_t LineFiles::Length(InputChannel channel, CallSite where) {
  // Sizes beyond 2 GiB wrap, as a 32-bit signed length does.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(Reader(channel, where).Size()));
}

int LineFiles::LineNumber(InputChannel channel) const {
  const LineReader* reader = ReaderIfOpen(channel);
  return reader ? reader->LineNumber() : 0;
}

bool LineFiles::HoldsNoCr(InputChannel channel) const {
  const LineReader* reader = ReaderIfOpen(channel);
  return reader && reader->HoldsNoCr();
}

std::int64_t LineFiles::NulsDropped(InputChannel channel) const {
  const LineReader* reader = ReaderIfOpen(channel);
  return reader ? reader->NulsDropped() : 0;
}

int LineFiles::EndMarkLineWithTextAfter(InputChannel channel) const {
  const LineReader* reader = ReaderIfOpen(channel);
  return reader ? reader->EndMarkLineWithTextAfter() : 0;
}

// Fails on a channel without a reader, unlike the queries above: a default FileEncoding would read
// as a real answer, ASCII.
FileEncoding LineFiles::EncodingSoFar(InputChannel channel, CallSite where) const {
  const LineReader* reader = ReaderIfOpen(channel);
  if (!reader) Fail(err::kBadFileName, where);
  return reader->EncodingSoFar();
}

void LineFiles::Close(InputChannel channel, CallSite where) { CloseSlot(channel.number(), where); }

void LineFiles::Close(OutputChannel channel, CallSite where) {
  CloseSlot(channel.number(), where);
}

// Closing a channel that is not open does nothing, which CloseAll relies on. A pending block is
// passed on while both its reader's buffer and its writer still exist.
void LineFiles::CloseSlot(int channel, CallSite where) {
  Channel* slot = Slot(channel, where);
  if ((slot->reader && kept_.From(*slot->reader)) || (slot->writer && kept_.For(*slot->writer))) {
    kept_.PassPending(where);
  }
  // The slot is emptied before the writer is closed, so that a failing Close leaves the channel
  // free and the writer is not closed again by CloseAllQuietly.
  Channel closing = std::move(*slot);
  *slot = Channel{};
  if (closing.writer) {
    const TextLine name = closing.writer->name();
    // The closed work file stays owned here because destroying it before it has replaced its
    // target would remove it.
    written_.push_back({name, closing.writer->Close(where)});
  }
}

void LineFiles::CloseAll(CallSite where) {
  for (int channel = 1; channel <= kChannelCount; ++channel) CloseSlot(channel, where);
}

// Clearing `written_` gives up the work files not yet renamed. `held_` is left alone, so the files
// to be replaced stay held until ReleaseAll or destruction.
void LineFiles::CloseAllQuietly() noexcept {
  // The failure being reported already is the one that counts.
  (void)kept_.PassPendingQuietly();
  for (Channel& open : channels_) {
    Channel closing = std::move(open);
    open = Channel{};
    if (closing.writer) closing.writer->CloseQuietly();
  }
  written_.clear();
}

// The holds go last, so that the work files are given up while their targets are still held.
void LineFiles::ReleaseAll() noexcept {
  CloseAllQuietly();
  written_.clear();
  held_.clear();
}

// Both files must be closed first, the work file through Close, which enters it in `written_`. On
// success the entry that owns `to` is erased, so the caller must not use the handle afterwards.
void LineFiles::RenameFile(const TextLine& from, const HeldFile& to, CallSite where) {
  auto held = std::find_if(held_.begin(), held_.end(),
                           [&](const Held& h) { return h.file.get() == &to; });
  if (held == held_.end()) FailOn(err::kFileNotFound, from, where);
  const TextLine target = held->name;
  for (const Channel& open : channels_) {
    if (open.writer && open.writer->name() == from) FailOn(err::kFileAlreadyOpen, from, where);
    if (open.reader && open.reader->Held().get() == &to) {
      FailOn(err::kFileAlreadyOpen, target, where);
    }
  }
  auto written = std::find_if(written_.begin(), written_.end(),
                              [&](const Written& file) { return file.name == from; });
  if (written == written_.end()) FailOn(err::kFileNotFound, from, where);
  // The report names the file being replaced: the one the user named.
  OutputFile& file = *written->file;
  // On failure both entries stay, so the target remains held. When Replaced() is true the new
  // content already stands under the name and only making it durable failed, hence the separate
  // detail.
  if (int code = file.Replace(to)) {
    FailureCause cause = file.TakeFailureCause();
    if (file.Replaced()) FailOn(code, target, std::move(cause), ReplacedNotDurableDetail(), where);
    FailOn(code, target, std::move(cause), where);
  }
  written_.erase(written);
  held_.erase(held);  // its locks go with the work file's
}

}  // namespace korva
