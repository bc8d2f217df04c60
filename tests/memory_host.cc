/*
 * Plays the host's file operations on a map of named byte strings, so that a run can be driven and
 * inspected without a disk. An input gets a copy of a file's bytes and a snapshot of its identity,
 * and one opened to be replaced also carries a hold with that same snapshot. The hold is then
 * given to CreateOutput, whose output puts its bytes over the held file only while the identity
 * still matches. An output refers back to the host, which must outlive it, and its destructor
 * removes a work file that has not replaced anything.
 */
#include "tests/memory_host.h"

#include <algorithm>
#include <cstring>
#include <new>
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

// A file opened to be replaced: by its name, as it was then.
class MemoryHold final : public HeldFile {
 public:
  MemoryHold(std::string name, FileIdentity identity)
      : name_(std::move(name)), identity_(std::move(identity)) {}
  const FileIdentity& identity() const override { return identity_; }
  int FollowLinks(std::string* target) const override {
    *target = name_;
    return 0;
  }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  FileIdentity identity_;
};

class MemoryInput final : public InputFile {
 public:
  MemoryInput(std::string bytes, FileIdentity identity, std::shared_ptr<HeldFile> held)
      : bytes_(std::move(bytes)), identity_(std::move(identity)), held_(std::move(held)) {}

  // The end is told by a count of 0 with status 0, not by an error: 10 bytes read with a capacity
  // of 4 come as 4, 4, 2 and then 0.
  int Read(char* buffer, std::size_t capacity, std::size_t* count) override {
    *count = std::min(capacity, bytes_.size() - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, *count);
    pos_ += *count;
    return 0;
  }
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  const FileIdentity& identity() const override { return identity_; }
  std::shared_ptr<HeldFile> Held() const override { return held_; }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  FileIdentity identity_;
  std::shared_ptr<HeldFile> held_;
};

}  // namespace

class MemoryOutput final : public OutputFile {
 public:
  MemoryOutput(MemoryHost& host, std::string name, FileIdentity identity,
               std::shared_ptr<HeldFile> replaces)
      : host_(host),
        name_(std::move(name)),
        identity_(std::move(identity)),
        replaces_(std::move(replaces)) {
    // While the key is here, a second CreateOutput of the name gives kWriteProtected, and
    // WaitForKey counts the output as still held. Close leaves it in; the destructor takes it out.
    host_.held_.insert(Key(name_));
  }
  // A run that ends with the message file as it was leaves nothing: its
  // work file goes (once it has replaced, its name is gone).
  ~MemoryOutput() override {
    host_.held_.erase(Key(name_));
    if (Mine()) {
      host_.removed_outputs_[Key(name_)] = Mine()->bytes;
      host_.files_.erase(Key(name_));
    }
  }

  int Write(const char* data, std::size_t size) override {
    MemoryHost::File* file = Mine();
    if (!file) return err::kFileNotFound;
    host_.write_sizes.push_back(size);
    ++file->version;
    // With a limit of 10 and 8 bytes held, a write of 5 would reach 13, so 10 - 8 = 2 bytes go in
    // before the failure. The min keeps the unsigned subtraction from wrapping when the file is
    // already past the limit.
    if (host_.write_limit != std::string::npos && file->bytes.size() + size > host_.write_limit) {
      file->bytes.append(data, host_.write_limit - std::min(host_.write_limit, file->bytes.size()));
      // A full disk gets its room back at once.
      if (host_.write_failure == err::kDiskFull) {
        host_.removed_outputs_[Key(name_)] = file->bytes;
        // From here `file` dangles, and a later Write finds no file and gives kFileNotFound.
        host_.files_.erase(Key(name_));
      }
      return host_.write_failure;
    }
    file->bytes.append(data, size);
    return 0;
  }

  int Close() override {
    if (MemoryHost::File* file = Mine()) host_.last_closed_output = file->bytes;
    return 0;
  }

  int Replace(const HeldFile& held) override {
    // Only the file this one was made to replace, once.
    if (!replaces_ || replaces_.get() != &held) return err::kFileNotFound;
    const std::string& target = static_cast<const MemoryHold&>(held).name();
    MemoryHost::File* source = Mine();
    MemoryHost::File* replaced = host_.Find(target);
    if (!replaced) return err::kFileNotFound;
    if (replaced->read_only) return err::kPathAccess;
    // Append raises the version and Put gives a new inode, and both are in the identity compared
    // here with the one taken at the open.
    if (!source || !host_.IdentityOf(target).UnchangedSince(held.identity())) {
      return err::kWriteProtected;
    }
    std::string bytes = std::move(source->bytes);
    host_.files_.erase(Key(name_));
    replaced = host_.Find(target);
    replaced->bytes = std::move(bytes);
    // The target takes on the work file's inode, as in a rename, so its identity is no longer the
    // held one, while its spelling stays.
    replaced->inode = identity_.inode;
    ++replaced->version;
    ++host_.replacements;
    replaces_.reset();
    return 0;
  }

  const FileIdentity& identity() const override { return identity_; }

 private:
  // The file under this one's name, while it is still this one.
  MemoryHost::File* Mine() {
    // A Put under the same name makes a file with another inode, which this output must neither
    // write to nor remove.
    MemoryHost::File* file = host_.Find(name_);
    return file && file->inode == identity_.inode ? file : nullptr;
  }

  MemoryHost& host_;
  std::string name_;
  FileIdentity identity_;
  std::shared_ptr<HeldFile> replaces_;
};

void MemoryHost::Put(const std::string& name, std::string bytes) {
  // Putting over an existing name drops its flags and its old spelling, and starts the version at
  // 0 again; the fresh inode marks it as another file.
  files_[Key(name)] = File{name, std::move(bytes), false, false, next_inode_++, 0};
}

void MemoryHost::Append(const std::string& name, const std::string& bytes) {
  // `name` has to exist already, as Find gives null for an unknown one.
  File* file = Find(name);
  file->bytes += bytes;
  ++file->version;
}

bool MemoryHost::Has(const std::string& name) const { return files_.count(Key(name)) != 0; }

std::string MemoryHost::Bytes(const std::string& name) const {
  auto found = files_.find(Key(name));
  return found == files_.end() ? std::string() : found->second.bytes;
}

std::string MemoryHost::Written(const std::string& name) const {
  if (Has(name)) return Bytes(name);
  auto removed = removed_outputs_.find(Key(name));
  return removed == removed_outputs_.end() ? std::string() : removed->second;
}

std::string MemoryHost::LeafOnDisk(const std::string& name) {
  lookups.push_back("LeafOnDisk " + name);
  const File* file = Find(name);
  if (!file) return {};
  // The spelling comes from the file and not from the question: after a Put of `C:\Mail.txt`,
  // asking for `c:\mail.TXT` gives `Mail.txt`.
  const std::size_t separator = file->name.find_last_of("\\/:");
  return separator == std::string::npos ? file->name : file->name.substr(separator + 1);
}

MemoryHost::File* MemoryHost::Find(const std::string& name) {
  auto found = files_.find(Key(name));
  return found == files_.end() ? nullptr : &found->second;
}

int MemoryHost::CommandArguments(std::string* text) {
  *text = arguments;
  return 0;
}

int MemoryHost::WriteOutput(std::string_view bytes) {
  // A failing write leaves `shown` as it was, unlike Show, which appends first and then returns
  // its status.
  if (output_failure) return output_failure;
  shown.append(bytes);
  return 0;
}

FileIdentity MemoryHost::StandardOutputIdentity() {
  FileIdentity identity;
  // A name that is not empty always identifies.
  if (!output_file.empty()) identity = IdentityOf(output_file);
  identity.folded_name.clear();
  return identity;
}

FileIdentity MemoryHost::IdentityOf(const std::string& name) {
  FileIdentity identity;
  identity.folded_name = Key(name);
  if (const File* file = Find(name)) {
    identity.exists = true;
    identity.inode = file->inode;
    identity.size = static_cast<std::int64_t>(file->bytes.size());
    identity.modified = file->version;
  }
  return identity;
}

int MemoryHost::Identify(const std::string& name, FileIdentity* identity) {
  lookups.push_back("Identify " + name);
  if (name.empty()) return err::kBadFileName;
  *identity = IdentityOf(name);
  return 0;
}

int MemoryHost::FollowLinks(const std::string& name, std::string* target) {
  lookups.push_back("FollowLinks " + name);
  *target = name;
  return 0;
}

int MemoryHost::OpenInput(const std::string& name, InputLock lock,
                          std::unique_ptr<InputFile>* file) {
  inputs_opened.push_back({name, lock});
  lookups.push_back("OpenInput " + name);
  // The open is already in the list, so the count starts at 1 and a bad_alloc_at_input of 0 never
  // matches.
  if (inputs_opened.size() == bad_alloc_at_input) throw std::bad_alloc();
  if (name.empty()) return err::kBadFileName;
  FileIdentity identity = IdentityOf(name);
  const File* found = Find(name);
  if (!found) return err::kFileNotFound;
  if (found->locked && lock != InputLock::kNone) return err::kWriteProtected;
  std::shared_ptr<HeldFile> held;
  if (lock == InputLock::kReplaced) held = std::make_shared<MemoryHold>(name, identity);
  *file = std::make_unique<MemoryInput>(found->bytes, identity, std::move(held));
  return 0;
}

int MemoryHost::CreateOutput(const std::string& name, const std::shared_ptr<HeldFile>& replaces,
                             std::unique_ptr<OutputFile>* file) {
  lookups.push_back("CreateOutput " + name);
  if (name.empty()) return err::kBadFileName;
  File* existing = Find(name);
  // Tested before existence: the file of a live output exists too, and would give kFileExists
  // instead.
  if (held_.count(Key(name)) != 0 || (existing && existing->locked)) return err::kWriteProtected;
  // Someone's file, or one a killed run left: never emptied.
  if (existing) return err::kFileExists;
  // The file must be there before IdentityOf looks, since its inode is what Mine compares later.
  Put(name, "");
  *file = std::make_unique<MemoryOutput>(*this, name, IdentityOf(name), replaces);
  return 0;
}

}  // namespace korva
