// The files the system reads and writes, as the host gives them.
//
// Names are Shift-JIS (CP932) bytes with "\\" or "/" separators, matched
// without regard to ASCII case, and every failure comes back as the DOS
// error number of ground/dos_errors.h (0 for success), which the caller
// must look at. Code that only reads and writes files (the line files, and
// through them the loader and the message pass) sees this interface alone,
// not the whole host (host/host.h).
#ifndef KORVA_HOST_FILE_SYSTEM_H_
#define KORVA_HOST_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ground/dos_errors.h"
#include "ground/host_types.h"

namespace korva {

// How an input file is held while it is read.
enum class InputLock {
  // Locked for reading: a program that locks it for writing waits for
  // this run; one that holds such a lock gives 70.
  kShared,
  // The file this run will replace: held against every other writer
  // (on POSIX a dot-lock NAME.lock, a shared flock and a shared
  // open-file-description lock) from before it is opened until the work
  // file has replaced it, even once it is closed; a writer holding any of
  // these gives 70, with no file touched. Only a name the run may follow
  // is opened (else 75). A host without such locks holds it as kShared.
  kReplaced,
  // Not locked at all, for a run that changes nothing: it neither waits
  // for a writer nor makes one wait. Reading may then meet a file that
  // another program is in the middle of writing.
  kNone,
};

// 55 (the file is already open) when `other` is the file `open`, which
// this run has open or has read: the same name on disk, or an existing
// file under another name (a link); else 0. Every check that one file is
// not taken for two is this one.
[[nodiscard]] inline int SameFileError(const FileIdentity& open, const FileIdentity& other) {
  return open.exists && open.SameFileAs(other) ? err::kFileAlreadyOpen : 0;
}

// A file opened to be replaced (InputLock::kReplaced), held as that lock
// says from the open until a work file made for it has replaced it or the
// last holder lets it go; closing its input does not let it go. A work
// file is made for it (FileSystem::CreateOutput) and replaces it
// (OutputFile::Replace) through this handle, never by its name again.
class HeldFile {
 public:
  virtual ~HeldFile() = default;
  // As when it was opened.
  virtual const FileIdentity& identity() const = 0;
  // The name of the file at the end of the links from the name it was
  // opened by, as the open found it (see FileSystem::FollowLinks).
  [[nodiscard]] virtual int FollowLinks(std::string* target) const = 0;
};

class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to `capacity` bytes; *count is 0 at the end of the file.
  [[nodiscard]] virtual int Read(char* buffer, std::size_t capacity, std::size_t* count) = 0;
  virtual std::int64_t Size() const = 0;
  // As when the file was opened.
  virtual const FileIdentity& identity() const = 0;
  // What holds a file opened with InputLock::kReplaced; null for any other.
  virtual std::shared_ptr<HeldFile> Held() const { return nullptr; }
};

// A work file: written, closed, then put in the place of the file it
// replaces. It is held for this run from its creation until it has
// replaced that file or the object is destroyed, so that no other run
// creates, empties or renames it meanwhile.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // When the disk or quota is full (61) the partial file is removed at
  // once, so that the disk has room again; later calls only report.
  [[nodiscard]] virtual int Write(const char* data, std::size_t size) = 0;
  // Makes what was written durable (fsync) and closes the file for
  // writing; it stays held. A full disk here removes it, as for Write.
  [[nodiscard]] virtual int Close() = 0;
  // After Close: puts this file in the place of `target`, the held file it
  // was created to replace (else 53), in one step, so that `target`'s name
  // names either its old or its new content at every moment, and makes
  // that durable (the directory too). `target` must be an ordinary file
  // that may be deleted (else 75) and its name must still name it,
  // unchanged since it was opened (else 70: another program changed or
  // replaced it); this file's own name must still name it (else 70). This
  // file takes over `target`'s permission bits and, where the host may set
  // them, its owner and group; where it may not, the set-user and set-group
  // bits are dropped rather than given to a new owner. A `target` that is a
  // symbolic link stays one: the file at its end is replaced, so this file
  // must have been made beside that file (see FileSystem::FollowLinks). A
  // failure that leaves `target` as it was leaves this file to go when it
  // is destroyed; where a name holds what exists nowhere else (another
  // program's save), both stay, and the cause says what stands where.
  [[nodiscard]] virtual int Replace(const HeldFile& target) = 0;
  // After a failed Replace: true when `target` was replaced none the less
  // and only making that durable failed (the directory sync).
  virtual bool Replaced() const { return false; }
  virtual const FileIdentity& identity() const = 0;
  // The cause of the last call here that failed, then forgotten.
  virtual FailureCause TakeFailureCause() { return {}; }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing ordinary file for reading, without ever blocking: a
  // FIFO, socket, device or directory gives 75 at once. It is held as
  // `lock` says while it is open; one opened with InputLock::kReplaced
  // gives its HeldFile (InputFile::Held), on a host without locks too.
  [[nodiscard]] virtual int OpenInput(const std::string& name, InputLock lock,
                                      std::unique_ptr<InputFile>* file) = 0;
  // Creates the work file `name` and holds it for this run (see
  // OutputFile); it is made to replace `replaces` (null: a file that
  // replaces none), beside the file at the end of its links. An existing
  // `name` is never emptied or removed: another run holding it gives 70,
  // an ordinary file no run holds (one a killed run left, or the user's
  // own) gives 58, anything else (a link, a device) 75; no file is touched. Until it replaces, only the running
  // user may read it. Destroyed without having replaced, it removes the
  // file it created, while its name still names it, unless a failed
  // Replace said to keep it.
  [[nodiscard]] virtual int CreateOutput(const std::string& name,
                                         const std::shared_ptr<HeldFile>& replaces,
                                         std::unique_ptr<OutputFile>* file) = 0;
  // The identity `name` would open, whether or not the file exists.
  [[nodiscard]] virtual int Identify(const std::string& name, FileIdentity* identity) = 0;
  // The name of the file `name` leads to: when its last component is a
  // symbolic link, the name of the file at the end of the links, in the
  // form of the names given here; otherwise `name` itself, byte for byte.
  // A host without links gives `name`.
  [[nodiscard]] virtual int FollowLinks(const std::string& name, std::string* target) = 0;
  // The cause of the last call here that failed (OpenInput, CreateOutput),
  // then forgotten.
  virtual FailureCause TakeFailureCause() { return {}; }
};

}  // namespace korva

#endif  // KORVA_HOST_FILE_SYSTEM_H_
