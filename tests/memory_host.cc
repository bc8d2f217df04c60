#include "tests/memory_host.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ground/dos_errors.h"
#include "ground/sjis.h"

namespace korva {
namespace {

// Names compare as DOS names do: ASCII letters without case, the second
// byte of a double-byte character never taken for a letter.
std::string Key(const std::string& name) {
  std::string key = name;
  UpperCaseAsciiLetters(key);
  return key;
}

class MemoryInput final : public InputFile {
 public:
  MemoryInput(std::string bytes, FileIdentity identity)
      : bytes_(std::move(bytes)), identity_(std::move(identity)) {}

  int Read(char* buffer, std::size_t capacity, std::size_t* count) override {
    *count = std::min(capacity, bytes_.size() - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, *count);
    pos_ += *count;
    return 0;
  }
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  const FileIdentity& identity() const override { return identity_; }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  FileIdentity identity_;
};

class MemoryOutput final : public OutputFile {
 public:
  MemoryOutput(MemoryHost& host, std::string name, FileIdentity identity)
      : host_(host), name_(std::move(name)), identity_(std::move(identity)) {}

  int Write(const char* data, std::size_t size) override {
    MemoryHost::File* file = host_.Find(name_);
    if (!file) return err::kFileNotFound;
    if (host_.write_limit != std::string::npos && file->bytes.size() + size > host_.write_limit) {
      file->bytes.append(data, host_.write_limit - std::min(host_.write_limit, file->bytes.size()));
      return host_.write_failure;
    }
    file->bytes.append(data, size);
    return 0;
  }
  int Close() override { return 0; }
  const FileIdentity& identity() const override { return identity_; }

 private:
  MemoryHost& host_;
  std::string name_;
  FileIdentity identity_;
};

}  // namespace

void MemoryHost::Put(const std::string& name, std::string bytes) {
  files_[Key(name)] = File{name, std::move(bytes), false};
}

bool MemoryHost::Has(const std::string& name) const { return files_.count(Key(name)) != 0; }

std::string MemoryHost::Bytes(const std::string& name) const {
  auto found = files_.find(Key(name));
  return found == files_.end() ? std::string() : found->second.bytes;
}

MemoryHost::File* MemoryHost::Find(const std::string& name) {
  auto found = files_.find(Key(name));
  return found == files_.end() ? nullptr : &found->second;
}

int MemoryHost::CommandArguments(std::string* text) {
  *text = arguments;
  return 0;
}

int MemoryHost::Identify(const std::string& name, FileIdentity* identity) {
  if (name.empty()) return err::kBadFileName;
  identity->folded_name = Key(name);
  identity->exists = Has(name);
  return 0;
}

int MemoryHost::OpenInput(const std::string& name, std::unique_ptr<InputFile>* file) {
  FileIdentity identity;
  if (int code = Identify(name, &identity)) return code;
  const File* found = Find(name);
  if (!found) return err::kFileNotFound;
  *file = std::make_unique<MemoryInput>(found->bytes, identity);
  return 0;
}

int MemoryHost::CreateOutput(const std::string& name, std::unique_ptr<OutputFile>* file) {
  FileIdentity identity;
  if (int code = Identify(name, &identity)) return code;
  File* existing = Find(name);
  if (existing && existing->read_only) return err::kPathAccess;
  if (existing) {
    existing->bytes.clear();
  } else {
    Put(name, "");
  }
  *file = std::make_unique<MemoryOutput>(*this, name, identity);
  return 0;
}

int MemoryHost::ReplaceFile(const std::string& from, const std::string& to) {
  File* source = Find(from);
  File* target = Find(to);
  if (!source || !target) return err::kFileNotFound;
  if (target->read_only) return err::kPathAccess;
  std::string bytes = std::move(source->bytes);
  files_.erase(Key(from));
  Find(to)->bytes = std::move(bytes);
  return 0;
}

}  // namespace korva
