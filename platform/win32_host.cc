#include "platform/win32_host.h"

#include <windows.h>
#include <shellapi.h>

#include <climits>
#include <memory>
#include <string_view>
#include <utility>

#include "ground/dos_errors.h"
#include "platform/system_host.h"
#include "platform/win32_catalogue.h"
#include "platform/win32_errors.h"
#include "platform/win32_text.h"
#include "text/screen.h"

namespace korva {

namespace {

// Closes a handle on every path out; Release() hands it over.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  void Close() {
    if (valid()) CloseHandle(Release());
  }

 private:
  HANDLE handle_;
};

// The wide form of a CP932 name: 52 for an empty one, 64 for bytes that
// are not CP932.
int WideName(const std::string& name, std::wstring* wide) {
  if (name.empty()) return err::kBadFileName;
  if (!Cp932ToWide(name, wide)) return err::kMalformedName;
  return 0;
}

// "B:..." where the system has no drive B.
bool DriveIsMissing(const std::wstring& name) {
  if (name.size() < 2 || name[1] != L':') return false;
  const wchar_t letter = name[0];
  if (!((letter >= L'A' && letter <= L'Z') || (letter >= L'a' && letter <= L'z'))) return false;
  const wchar_t root[] = {letter, L':', L'\\', L'\0'};
  return GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR;
}

// A name not found on a drive that does not exist names an unknown unit
// (68), not a missing directory or file: Windows says the path is not
// found, Wine that the file is not, for "B:MAIL.TXT".
int ErrorForName(DWORD error, const std::wstring& name) {
  const int code = DosErrorForWin32Error(error);
  if ((code == err::kPathNotFound || code == err::kFileNotFound) && DriveIsMissing(name)) {
    return err::kDeviceUnavailable;
  }
  return code;
}

std::wstring FullPath(const std::wstring& name) {
  const DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return name;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(name.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return name;
  full.resize(length);
  return full;
}

// The full name in upper case, as the file system compares names.
std::string FoldedName(const std::wstring& name) {
  std::wstring full = FullPath(name);
  if (full.empty() || full.size() > static_cast<std::size_t>(INT_MAX)) return WideToUtf8(full);
  std::wstring upper(full.size(), L'\0');
  const int size = static_cast<int>(full.size());
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, full.c_str(), size, upper.data(), size,
                    nullptr, nullptr, 0) != size) {
    return WideToUtf8(full);
  }
  return WideToUtf8(upper);
}

// The name folded and, for an open handle, the volume and file index
// that tell the file apart under any of its names, with its size and last
// write time, so that a file changed since can be told.
FileIdentity IdentityOf(const std::wstring& name, HANDLE open, const Win32Calls& calls = Win32Calls()) {
  FileIdentity identity;
  identity.folded_name = FoldedName(name);
  BY_HANDLE_FILE_INFORMATION info;
  if (open != INVALID_HANDLE_VALUE && calls.GetFileInformationByHandle(open, &info)) {
    identity.exists = true;
    identity.device = info.dwVolumeSerialNumber;
    identity.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                              info.nFileSizeLow);
    identity.modified =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                  info.ftLastWriteTime.dwLowDateTime);  // 100 ns since 1601
  }
  return identity;
}

// What `name` is now, looked at without opening it for anything and
// without following a link at its end.
FileIdentity IdentityNow(const std::wstring& name) {
  Handle handle(CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return IdentityOf(name, handle.get());
}

// The full name of the file `open` is, as GetFullPathNameW writes names
// ("C:\dir\MAIL.TXT", "\\server\share\MAIL.TXT"); empty when the system
// cannot tell.
std::wstring NameOfHandle(HANDLE open) {
  constexpr DWORD kForm = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  const DWORD needed = GetFinalPathNameByHandleW(open, nullptr, 0, kForm);
  if (needed == 0) return {};
  std::wstring name(needed, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(open, name.data(), needed, kForm);
  if (length == 0 || length >= needed) return {};
  name.resize(length);
  constexpr std::wstring_view kUnc = L"\\\\?\\UNC\\";
  constexpr std::wstring_view kLong = L"\\\\?\\";
  if (name.starts_with(kUnc)) return L"\\\\" + name.substr(kUnc.size());
  if (name.starts_with(kLong)) return name.substr(kLong.size());
  return name;
}

bool IsReadOnlyFile(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

constexpr DWORD kLargestTransfer = 1u << 30;

DWORD Chunk(std::size_t size) {
  return size < kLargestTransfer ? static_cast<DWORD>(size) : kLargestTransfer;
}

int WriteAll(const Win32Calls& calls, HANDLE handle, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    if (!calls.WriteFile(handle, data, Chunk(size), &written, nullptr)) {
      return DosErrorForWin32WriteError(GetLastError());
    }
    // A disk file takes at least one byte or says why not; nothing
    // written and no reason is taken for a full disk.
    if (written == 0) return err::kDiskFull;
    data += written;
    size -= written;
  }
  return 0;
}

// A file opened to be replaced: its name, and what it was when opened.
// Its input's handle is what keeps writers out while it is read; from
// then on the replace checks that it is unchanged.
class Win32HeldFile final : public HeldFile {
 public:
  Win32HeldFile(std::string name, std::wstring wide, FileIdentity identity)
      : name_(std::move(name)), wide_(std::move(wide)), identity_(std::move(identity)) {}
  const FileIdentity& identity() const override { return identity_; }
  int FollowLinks(std::string* target) const override {
    *target = name_;
    return 0;
  }
  const std::wstring& wide_name() const { return wide_; }

 private:
  std::string name_;
  std::wstring wide_;
  FileIdentity identity_;
};

class Win32InputFile final : public InputFile {
 public:
  Win32InputFile(HANDLE handle, std::int64_t size, FileIdentity identity,
                 std::shared_ptr<HeldFile> held)
      : handle_(handle), size_(size), identity_(std::move(identity)), held_(std::move(held)) {}

  int Read(char* buffer, std::size_t capacity, std::size_t* count) override {
    *count = 0;
    DWORD got = 0;
    if (!ReadFile(handle_.get(), buffer, Chunk(capacity), &got, nullptr)) {
      const DWORD error = GetLastError();
      return error == ERROR_HANDLE_EOF ? 0 : DosErrorForWin32Error(error);
    }
    *count = got;
    return 0;
  }
  std::int64_t Size() const override { return size_; }
  const FileIdentity& identity() const override { return identity_; }
  std::shared_ptr<HeldFile> Held() const override { return held_; }

 private:
  Handle handle_;
  std::int64_t size_;
  FileIdentity identity_;
  std::shared_ptr<HeldFile> held_;
};

// The work file, created new by this run. Its handle is kept from
// creation to the replace: it shares reading and deleting (the rename) but
// not writing, so no other run can write it meanwhile.
class Win32OutputFile final : public OutputFile {
 public:
  Win32OutputFile(const Win32Calls& calls, HANDLE handle, std::wstring name, FileIdentity identity,
                  std::shared_ptr<HeldFile> replaces)
      : calls_(calls),
        handle_(handle),
        name_(std::move(name)),
        identity_(std::move(identity)),
        replaces_(std::move(replaces)) {}

  // A run that ends with the message file as it was, whether it failed
  // before the replace or the replace was refused, leaves a work file that
  // holds nothing anyone needs: it goes, so that it never stops the next
  // run. Once it has replaced the message file its name is gone, and so
  // is its handle.
  ~Win32OutputFile() override { Remove(); }

  int Write(const char* data, std::size_t size) override {
    if (closed_ || removed_) return err::kBadFileName;
    return RemovedOnDiskFull(WriteAll(calls_, handle_.get(), data, size));
  }

  // Flushes; the handle stays, holding the file.
  int Close() override {
    if (closed_ || removed_) return 0;
    closed_ = true;
    if (!calls_.FlushFileBuffers(handle_.get())) {
      return RemovedOnDiskFull(DosErrorForWin32WriteError(GetLastError()));
    }
    return 0;
  }

  int Replace(const HeldFile& target) override;

  const FileIdentity& identity() const override { return identity_; }

 private:
  // A partial work file would keep the disk full for everyone; it goes.
  int RemovedOnDiskFull(int error) {
    if (error == err::kDiskFull) Remove();
    return error;
  }

  // Deletes the file when its handle is closed, only while its name still
  // names it: one moved away and replaced by another file is left alone.
  void Remove() {
    if (removed_ || !handle_.valid()) return;
    removed_ = true;
    const FileIdentity named = IdentityNow(name_);
    const FileIdentity mine = IdentityOf(name_, handle_.get());
    if (named.exists && mine.exists && named.device == mine.device && named.inode == mine.inode) {
      FILE_DISPOSITION_INFO dispose{TRUE};
      SetFileInformationByHandle(handle_.get(), FileDispositionInfo, &dispose, sizeof dispose);
    }
    handle_.Close();
  }

  Win32Calls calls_;
  Handle handle_;
  std::wstring name_;
  FileIdentity identity_;
  std::shared_ptr<HeldFile> replaces_;  // this host's own (Win32HeldFile)
  bool closed_ = false;
  bool removed_ = false;
};

int Win32OutputFile::Replace(const HeldFile& target) {
  if (!closed_ || removed_) return err::kBadFileName;  // still open for writing, or gone
  // Not the file this one was made to replace.
  if (!replaces_ || replaces_.get() != &target) return err::kFileNotFound;
  const std::wstring& replaced = static_cast<const Win32HeldFile&>(target).wide_name();
  const FileIdentity& expected = target.identity();
  const DWORD attributes = GetFileAttributesW(replaced.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ErrorForName(GetLastError(), replaced);
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) {
    return err::kPathAccess;
  }
  // Windows refuses to replace a read-only file too, but Wine run by root
  // would not; refusing it here keeps both files on either.
  if (attributes & FILE_ATTRIBUTE_READONLY) return err::kPathAccess;
  // Another program changed or replaced the file that was read, or moved
  // this one away: the run's result is no longer the one to keep.
  if (!IdentityNow(replaced).UnchangedSince(expected)) return err::kWriteProtected;
  if (!IdentityNow(name_).UnchangedSince(IdentityOf(name_, handle_.get()))) {
    return err::kWriteProtected;
  }
  // What was written was flushed at Close; write-through makes the rename
  // itself reach the disk before this returns.
  if (!MoveFileExW(name_.c_str(), replaced.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return DosErrorForWin32RenameError(GetLastError());
  }
  handle_.Close();
  replaces_.reset();
  return 0;
}

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != 0;
}

int WriteToConsole(HANDLE console, std::wstring_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteConsoleW(console, text.data(), Chunk(text.size()), &written, nullptr)) {
      return DosErrorForWin32WriteError(GetLastError());
    }
    if (written == 0) return err::kDiskFull;
    text.remove_prefix(written);
  }
  return 0;
}

// A console shows characters, so it is given them; redirected output
// stays CP932, byte for byte.
int ShowOn(HANDLE out, std::string_view bytes) {
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return err::kBadFileName;
  if (IsConsole(out)) return WriteToConsole(out, Cp932ToWideForDisplay(bytes));
  return WriteAll(Win32Calls(), out, bytes.data(), bytes.size());
}

// Why an ordinary file already at the work file's name cannot be created
// over: another run (or program) writing it gives 70; whatever is not an
// ordinary file of its own gives 75; any other is someone's file, or one
// that a killed run left, and is never emptied or removed: 58.
int ErrorForExistingWorkName(const std::wstring& name) {
  Handle probe(CreateFileW(name.c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                           nullptr));
  if (!probe.valid()) return ErrorForName(GetLastError(), name);
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(probe.get()) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(probe.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    return err::kPathAccess;
  }
  return err::kFileExists;
}

}  // namespace

Win32Host::Win32Host() : Win32Host(GetCommandLineW()) {
  japanese_ = UserReadsJapanese();
  // A drive without a disk is an error number for the run to report, not
  // a dialog box for the user to answer.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

Win32Host::Win32Host(std::wstring command_line, const Win32Calls& calls)
    : command_line_(std::move(command_line)),
      calls_(calls),
      catalogue_(std::string_view(kJapaneseCatalogue, kJapaneseCatalogueSize)) {}

int Win32Host::CommandArguments(std::string* text) {
  text->clear();
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(command_line_.c_str(), &count);
  if (!arguments) return err::kMalformedName;
  std::wstring joined;
  for (int i = 1; i < count; ++i) {
    if (i > 1) joined.push_back(L' ');
    joined.append(arguments[i]);
  }
  LocalFree(arguments);
  if (!WideToCp932(joined, text)) {
    text->clear();
    return err::kMalformedName;
  }
  return 0;
}

int Win32Host::OpenInput(const std::string& name, InputLock lock,
                         std::unique_ptr<InputFile>* file) {
  std::wstring wide;
  if (int error = WideName(name, &wide)) return error;
  // Locked, other readers may share it, writers may not: one that holds it
  // for writing gives 70 here, one that comes later is refused while this
  // run reads. Unlocked, it is shared with everyone, even one that deletes
  // or renames it; only a program that shares it with no reader keeps it
  // closed (70).
  const DWORD sharing = lock != InputLock::kNone
                            ? FILE_SHARE_READ
                            : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  Handle handle(CreateFileW(wide.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!handle.valid()) return ErrorForName(GetLastError(), wide);
  // A directory is refused by CreateFileW itself (access denied: 75); a
  // device (CON, NUL, a pipe) is not an ordinary file either.
  if (GetFileType(handle.get()) != FILE_TYPE_DISK) return err::kPathAccess;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle.get(), &size)) return DosErrorForWin32Error(GetLastError());
  FileIdentity identity = IdentityOf(wide, handle.get());
  std::shared_ptr<HeldFile> held;
  if (lock == InputLock::kReplaced) held = std::make_shared<Win32HeldFile>(name, wide, identity);
  *file = std::make_unique<Win32InputFile>(handle.Release(), size.QuadPart, std::move(identity),
                                           std::move(held));
  return 0;
}

int Win32Host::CreateOutput(const std::string& name, const std::shared_ptr<HeldFile>& replaces,
                            std::unique_ptr<OutputFile>* file) {
  std::wstring wide;
  if (int error = WideName(name, &wide)) return error;
  // A read-only file is not to be written, whoever runs (Wine run by root
  // would open it).
  if (IsReadOnlyFile(wide)) return err::kPathAccess;
  // Created new, never opened over what is there. Readers may share the
  // file, writers may not: no other run writes it while this one holds it.
  Handle handle(CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
      return ErrorForExistingWorkName(wide);
    }
    return ErrorForName(error, wide);
  }
  // A device name (NUL, CON, with any extension) opens the device.
  if (GetFileType(handle.get()) != FILE_TYPE_DISK) return err::kPathAccess;
  FileIdentity identity = IdentityOf(wide, handle.get());
  *file = std::make_unique<Win32OutputFile>(calls_, handle.Release(), std::move(wide),
                                            std::move(identity), replaces);
  return 0;
}

int Win32Host::Identify(const std::string& name, FileIdentity* identity) {
  std::wstring wide;
  if (int error = WideName(name, &wide)) return error;
  *identity = IdentityNow(wide);
  return 0;
}

std::string Win32Host::LeafOnDisk(const std::string& name) {
  std::wstring wide;
  if (WideName(name, &wide) != 0) return {};
  // "*" and "?", and the "<", ">" and '"' that the system reads as the
  // wildcards of DOS, match names other than the one given.
  if (wide.find_first_of(L"*?<>\"") != std::wstring::npos) return {};
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(wide.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                   nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return {};
  FindClose(search);
  std::string leaf;
  if (!WideToCp932(found.cFileName, &leaf)) return {};
  return leaf;
}

int Win32Host::FollowLinks(const std::string& name, std::string* target) {
  *target = name;
  return 0;
}

ClockReading Win32Host::Now() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  ClockReading reading;
  reading.hour = now.wHour;
  reading.minute = now.wMinute;
  reading.second = now.wSecond;
  reading.hundredths = now.wMilliseconds / 10;
  return reading;
}

int Win32Host::Show(std::string_view bytes) { return ShowOn(GetStdHandle(STD_OUTPUT_HANDLE), bytes); }

int Win32Host::ShowText(std::string_view lines) {
  // Ended the Windows way.
  return ShowOn(GetStdHandle(STD_OUTPUT_HANDLE),
                Relined(lines, conventions().text_line_end, conventions().windows_line_end));
}

void Win32Host::ShowErrorLine(std::string_view line) {
  std::string bytes(line);
  bytes += conventions().windows_line_end;
  ShowOn(GetStdHandle(STD_ERROR_HANDLE), bytes);
}

int Win32Host::WriteOutput(std::string_view bytes) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return err::kBadFileName;
  return WriteAll(Win32Calls(), out, bytes.data(), bytes.size());
}

FileIdentity Win32Host::StandardOutputIdentity() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE || GetFileType(out) != FILE_TYPE_DISK) {
    return FileIdentity();
  }
  // Its name tells it beside its volume and file index, and tells those
  // where the handle may not read them: cmd's ">>" hands over a handle
  // opened to write at the end, which on Windows need not be allowed to.
  const std::wstring name = NameOfHandle(out);
  if (name.empty()) {
    FileIdentity identity = IdentityOf(std::wstring(), out, calls_);
    identity.folded_name.clear();  // the name is not known
    return identity;
  }
  const FileIdentity identity = IdentityOf(name, out, calls_);
  return identity.exists ? identity : IdentityNow(name);
}

bool Win32Host::Interactive() {
  return IsConsole(GetStdHandle(STD_INPUT_HANDLE)) && IsConsole(GetStdHandle(STD_OUTPUT_HANDLE));
}

void Win32Host::WaitForKey() {
  Sleep(500);
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved;
  if (!GetConsoleMode(in, &saved)) return;  // not a console: no key to wait for
  FlushConsoleInputBuffer(in);
  // Ctrl-C is a key like any other here; the mode is always put back.
  SetConsoleMode(in, saved & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT |
                                                 ENABLE_ECHO_INPUT));
  INPUT_RECORD record;
  DWORD read = 0;
  while (ReadConsoleInputW(in, &record, 1, &read)) {
    if (read == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) break;
  }
  SetConsoleMode(in, saved);
}

std::unique_ptr<Host> MakeSystemHost(int, const char* const*) {
  return std::make_unique<Win32Host>();
}

}  // namespace korva
