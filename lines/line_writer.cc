#include "lines/line_writer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "text/fatal_error.h"

namespace korva {

LineWriter::LineWriter(const TextLine& name) : name_(name) { buffer_.resize(kBufferSize); }

void LineWriter::Create(FileSystem& files, const std::shared_ptr<HeldFile>& replaces,
                        CallSite where) {
  if (int code = files.CreateOutput(name_, replaces, &file_)) {
    FailureCause cause = files.TakeFailureCause();
    // A host that cannot tell who left it says what it may be.
    if (code == err::kFileExists) korva::FailOn(code, name_, std::move(cause), LeftOverWorkFileDetail(), where);
    korva::FailOn(code, name_, std::move(cause), where);
  }
}

void LineWriter::FailOn(int code, CallSite where) const { korva::FailOn(code, name_, where); }

void LineWriter::WriteLine(std::string_view line, CallSite where) {
  if (buffer_.size() - held_ < line.size() + 2) {
    Append(line.data(), line.size(), where);
    Append("\r\n", 2, where);
    return;
  }
  char* to = buffer_.data() + held_;
  std::memcpy(to, line.data(), line.size());
  to[line.size()] = '\r';
  to[line.size() + 1] = '\n';
  held_ += line.size() + 2;
}

// The buffer is written only when full, and a large block straight from
// where it stands only in whole pages while the buffer is empty: the file
// grows by whole pages until it is closed.
int LineWriter::AppendQuietly(const char* data, std::size_t size) {
  const std::size_t capacity = buffer_.size();
  for (;;) {
    if (held_ == 0 && size >= kDirectWriteSize) {
      // Copying it into the buffer would only add a pass over its bytes.
      const std::size_t pages = size & ~(ByteBuffer::kPageSize - 1);
      if (int code = file_->Write(data, pages)) return code;
      data += pages;
      size -= pages;
    }
    const std::size_t taken = std::min(size, capacity - held_);
    std::memcpy(buffer_.data() + held_, data, taken);
    held_ += taken;
    if (held_ < capacity) return 0;
    held_ = 0;
    if (int code = file_->Write(buffer_.data(), capacity)) return code;
    data += taken;
    size -= taken;
    if (size == 0) return 0;
  }
}

void LineWriter::Flush(CallSite where) {
  if (held_ == 0) return;
  const std::size_t held = std::exchange(held_, 0);
  if (int code = file_->Write(buffer_.data(), held)) FailOn(code, where);
}

std::unique_ptr<OutputFile> LineWriter::Close(CallSite where) {
  Flush(where);
  if (int code = file_->Close()) FailOn(code, where);
  return std::move(file_);
}

void LineWriter::CloseQuietly() noexcept {
  // The failure being reported already is the one that counts.
  if (held_ > 0) (void)file_->Write(buffer_.data(), held_);
  (void)file_->Close();
}

}  // namespace korva
