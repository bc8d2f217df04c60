// Running the tool and converting text on Windows (under Wine in CI).
#include "tests/win32_test_support.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "tests/win32_wide.h"

namespace korva::testing {
namespace {

// One argument quoted so that CommandLineToArgvW gives it back unchanged.
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

// The file libfaketime reads the pinned clock from, as Wine shows it
// (the Unix root is drive Z:); empty when the clock cannot be pinned.
std::wstring FaketimeFile() {
  const char* unix_path = std::getenv("FAKETIME_TIMESTAMP_FILE");
  if (!unix_path || !*unix_path) return {};
  return L"Z:" + Wide(unix_path);
}

// "+0" runs the clock as it is.
void PinClock(const std::string& faketime) {
  const std::wstring file = FaketimeFile();
  if (file.empty()) {
    if (faketime.empty()) return;
    throw std::runtime_error("the clock cannot be pinned without libfaketime");
  }
  const std::string text = (faketime.empty() ? "+0" : faketime) + "\n";
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write the faketime file");
  DWORD written = 0;
  const bool ok = WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(handle);
  if (!ok || written != text.size()) throw std::runtime_error("cannot write the faketime file");
}

void ReadToEnd(HANDLE pipe, std::string* bytes) {
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes->append(buffer, got);
}

}  // namespace

bool HaveFaketime() { return !FaketimeFile().empty(); }

namespace {

// Runs `exe` with the command line `command` in `cwd` ("" for this
// process's), nothing on standard input, standard output and error read
// through pipes.
ToolRun RunProcess(const std::wstring& exe, std::wstring command, const std::wstring& cwd) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end, write_end;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) throw std::runtime_error("CreatePipe");
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE error_read, error_out;
  if (!CreatePipe(&error_read, &error_out, &inherit, 0)) throw std::runtime_error("CreatePipe");
  SetHandleInformation(error_read, HANDLE_FLAG_INHERIT, 0);
  HANDLE null_in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_in;
  startup.hStdOutput = write_end;
  startup.hStdError = error_out;
  PROCESS_INFORMATION process{};
  // Wine now and then fails to start a process with an internal error when
  // the machine is loaded; that one is tried again, a few times.
  BOOL started = FALSE;
  DWORD start_error = 0;
  for (int attempt = 0; attempt < 4; ++attempt) {
    started = CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             cwd.empty() ? nullptr : cwd.c_str(), &startup, &process);
    start_error = GetLastError();
    if (started || start_error != ERROR_INTERNAL_ERROR) break;
    Sleep(200);
  }
  CloseHandle(write_end);
  CloseHandle(error_out);
  CloseHandle(null_in);
  if (!started) {
    CloseHandle(read_end);
    CloseHandle(error_read);
    throw std::runtime_error("CreateProcessW failed: " + std::to_string(start_error));
  }
  ToolRun run;
  // Standard error is read beside standard output, so that neither pipe
  // can fill up and stall the tool while the other is read.
  std::thread errors([&] { ReadToEnd(error_read, &run.errors); });
  ReadToEnd(read_end, &run.output);
  errors.join();
  CloseHandle(read_end);
  CloseHandle(error_read);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  if (GetExitCodeProcess(process.hProcess, &status)) run.status = static_cast<int>(status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // A crash: let what it said be seen beside the failing test.
  if (run.status < 0 || run.status > 2) std::fputs(run.errors.c_str(), stderr);
  return run;
}

}  // namespace

ToolRun RunTool(const ToolOptions& options) {
  PinClock(options.faketime);
  const std::wstring exe = Wide(KORVA_EXE);
  std::wstring command = Quoted(exe);
  for (const std::string& argument : options.args) command += L" " + Quoted(Wide(argument));
  return RunProcess(exe, std::move(command), Wide(options.cwd));
}

ToolRun RunToolInCmd(const ScratchDir& dir, const std::string& line) {
  PinClock("");
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) throw std::runtime_error("GetSystemDirectoryW");
  const std::wstring cmd = std::wstring(system, length) + L"\\cmd.exe";
  // cmd takes "/" for a switch: the tool is named with backslashes.
  std::wstring exe = Wide(KORVA_EXE);
  std::replace(exe.begin(), exe.end(), L'/', L'\\');
  return RunProcess(cmd, L"cmd.exe /c " + Quoted(exe) + L" " + Wide(line), Wide(dir.path()));
}

std::string Sjis(const std::string& utf8) {
  const std::wstring wide = Wide(utf8);
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  BOOL used_default = FALSE;
  std::string out(wide.size() * 2, '\0');
  const int written = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), size, out.data(),
                                          static_cast<int>(out.size()), nullptr, &used_default);
  if (written <= 0 || used_default) throw std::runtime_error("not CP932: " + utf8);
  out.resize(static_cast<std::size_t>(written));
  return out;
}

std::string ErrorLine(const std::string& text) { return text + "\r\n"; }

bool ToolHasPosixShell() { return false; }

const Catalogue& ToolTexts() { return JapaneseTexts(); }

std::string ToolText(const std::string& cp932) { return cp932; }

}  // namespace korva::testing
