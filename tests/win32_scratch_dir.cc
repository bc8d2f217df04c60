/*
 * Gives a test a directory of its own under the system's temporary directory, and deletes it with
 * its contents on destruction. The constructor keeps the full name in path_ as UTF-8; the other
 * methods build on it and convert names to UTF-16 for the wide Windows calls. The constructor and
 * Put throw on failure, while the methods that look at the directory answer with a value such as
 * "<missing>", 0 or an empty list.
 */
#include "tests/scratch_dir.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "tests/win32_wide.h"

namespace korva {
namespace {

using testing::Utf8;
using testing::Wide;

std::wstring WidePath(const std::string& utf8) { return Wide(utf8); }

// Deletes `directory` and everything under it, read-only files included.
void RemoveTree(const std::wstring& directory) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      // Following ".." would take the recursion up into the parent. In a do-while loop, continue
      // still runs FindNextFileW.
      if (name == L"." || name == L"..") continue;
      const std::wstring full = directory + L"\\" + name;
      // DeleteFileW refuses a read-only file, so the attribute goes first; entry keeps the
      // attributes the search found, which the next test needs.
      SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        DeleteFileW(full.c_str());
      }
    } while (FindNextFileW(search, &entry));
    // Closed before the removal below, as an open search can hold the directory.
    FindClose(search);
  }
  RemoveDirectoryW(directory.c_str());
}

}  // namespace

ScratchDir::ScratchDir() {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  // For a buffer too small, GetTempPathW returns the size needed, which is over MAX_PATH.
  if (length == 0 || length > MAX_PATH) throw std::runtime_error("GetTempPathW failed");
  std::wstring base(temp, length);
  if (!base.empty() && (base.back() == L'\\' || base.back() == L'/')) base.pop_back();
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The process id keeps parallel test processes apart, the counter the directories within one;
    // CreateDirectoryW fails on a name already there, so no directory is taken over.
    const std::wstring candidate = base + L"\\korva-win32-" + std::to_wstring(GetCurrentProcessId()) +
                                   L"-" + std::to_wstring(GetTickCount()) + L"-" +
                                   std::to_wstring(++counter);
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = Utf8(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot create a scratch directory");
}

ScratchDir::~ScratchDir() { RemoveTree(WidePath(path_)); }

void ScratchDir::Put(std::string_view relative, std::string_view bytes, unsigned mode) const {
  const std::wstring full = WidePath(*this / relative);
  HANDLE file = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + (*this / relative));
  DWORD written = 0;
  const bool ok = bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()),
                                              &written, nullptr) &&
                                    written == bytes.size());
  CloseHandle(file);
  if (!ok) throw std::runtime_error("cannot fill " + (*this / relative));
  // Only the owner's write bit counts: 0444 makes the file read-only, 0644 leaves it writable. It
  // is set last, once the bytes are written.
  if ((mode & 0200) == 0 && !SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_READONLY)) {
    throw std::runtime_error("cannot make read-only " + (*this / relative));
  }
}

void ScratchDir::MakeDir(std::string_view relative) const {
  std::wstring full = WidePath(*this / relative);
  std::replace(full.begin(), full.end(), L'/', L'\\');
  // Each missing directory on the way, parents first.
  for (std::size_t at = WidePath(path_).size() + 1; at <= full.size(); ++at) {
    // For "a/b" this creates "a", then "a\b" when at reaches the end. A directory already there
    // only makes the call fail, which is ignored.
    if (at == full.size() || full[at] == L'\\') CreateDirectoryW(full.substr(0, at).c_str(), nullptr);
  }
}

bool ScratchDir::Has(std::string_view relative) const {
  return GetFileAttributesW(WidePath(*this / relative).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ScratchDir::Bytes(std::string_view relative) const {
  // Full sharing lets a file be read while another handle has it open for writing, if that handle
  // shares reading.
  HANDLE file = CreateFileW(WidePath(*this / relative).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

unsigned ScratchDir::Mode(std::string_view relative) const {
  const DWORD attributes = GetFileAttributesW(WidePath(*this / relative).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  // Only the read-only attribute is seen, so a file put with 0644 reads back as 0666.
  return (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
}

std::vector<std::string> ScratchDir::Names(std::string_view relative) const {
  std::vector<std::string> names;
  const std::string directory = relative.empty() ? path_ : *this / relative;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((WidePath(directory) + L"\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(Utf8(name));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  // Sorted by bytes, so upper case comes first: "MAIL.TXT" before "korva.cfg".
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace korva
