// The writing side of the line files: one work file, written with CR LF
// line ends through a large buffer. The output leaves in whole pages but
// for the file's end, so that the system never has to merge a part of a
// page with the next write.
#ifndef KORVA_LINES_LINE_WRITER_H_
#define KORVA_LINES_LINE_WRITER_H_

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "host/file_system.h"
#include "lines/byte_buffer.h"
#include "lines/padded_lines.h"
#include "text/call_site.h"
#include "text/text_line.h"

namespace korva {

class LineWriter {
 public:
  static constexpr std::size_t kBufferSize = 256 * 1024;
  static_assert(kBufferSize % ByteBuffer::kPageSize == 0);
  // A block of at least this many bytes is written straight from where it
  // stands, in whole pages, when the buffer is empty; smaller blocks join
  // the buffer, so that writes stay large.
  static constexpr std::size_t kDirectWriteSize = 64 * 1024;

  // Takes the buffer's memory first: running out of it then leaves no
  // file behind.
  explicit LineWriter(const TextLine& name);
  // Creates the work file `name` to replace `replaces` (FileSystem::CreateOutput).
  void Create(FileSystem& files, const std::shared_ptr<HeldFile>& replaces, CallSite where);

  const TextLine& name() const { return name_; }
  const FileIdentity& identity() const { return file_->identity(); }

  void WriteLine(std::string_view line, CallSite where);
  // Writes bytes that are lines each ending in CR LF already. Bytes that
  // leave room in the buffer join it here, inline; the rest go through
  // AppendQuietly, which writes the buffer out.
  void Append(const char* data, std::size_t size, CallSite where) {
    if (Joins(size)) {
      std::memcpy(buffer_.data() + held_, data, size);
      held_ += size;
      return;
    }
    if (int code = AppendQuietly(data, size)) FailOn(code, where);
  }
  // Whether Append would take `size` bytes into the buffer, writing nothing.
  bool Joins(std::size_t size) const {
    return size < buffer_.size() - held_ && size < kDirectWriteSize;
  }
  // Append(data, size) and then Append(lines), where the two with the
  // lines' padding join the buffer (Joins): the lines are copied by steps,
  // and the bytes past them are the buffer's to overwrite.
  void AppendBySteps(const char* data, std::size_t size, const PaddedLines& lines) {
    char* to = buffer_.data() + held_;
    lines.CopyTo(to + size);
    held_ += size + lines.size();
    std::memcpy(to, data, size);
  }
  // The same, giving the error number instead of failing.
  [[nodiscard]] int AppendQuietly(const char* data, std::size_t size);
  // Writes what the buffer holds, makes the file durable and closes it for
  // writing; the file, still held, is handed back for the replace.
  std::unique_ptr<OutputFile> Close(CallSite where);
  // After a failure: writes and closes what it can, reporting nothing.
  void CloseQuietly() noexcept;

 private:
  [[noreturn]] void FailOn(int code, CallSite where) const;
  void Flush(CallSite where);

  TextLine name_;  // as created, for the failure report
  std::unique_ptr<OutputFile> file_;
  ByteBuffer buffer_;
  std::size_t held_ = 0;  // bytes of buffer_ not yet written
};

}  // namespace korva

#endif  // KORVA_LINES_LINE_WRITER_H_
