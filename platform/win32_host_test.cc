#include "platform/win32_host.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ground/dos_errors.h"
#include "platform/win32_errors.h"
#include "tests/scratch_dir.h"

namespace korva {
namespace {

struct ErrorCase {
  DWORD win32;
  int dos;
};

TEST(Win32ErrorsTest, EachCodeHasItsDosNumber) {
  const std::vector<ErrorCase> general = {
      {ERROR_SUCCESS, 0},
      {ERROR_FILE_NOT_FOUND, 53},
      {ERROR_PATH_NOT_FOUND, 76},
      {ERROR_INVALID_DRIVE, 68},
      {433, 68},  // ERROR_NO_SUCH_DEVICE, Wine's answer for an unmapped drive letter
      {ERROR_NOT_READY, 71},
      {ERROR_SHARING_VIOLATION, 70},
      {ERROR_LOCK_VIOLATION, 70},
      {ERROR_WRITE_PROTECT, 70},
      {ERROR_ACCESS_DENIED, 75},
      {ERROR_DISK_FULL, 61},
      {ERROR_HANDLE_DISK_FULL, 61},
      {ERROR_TOO_MANY_OPEN_FILES, 67},
      {ERROR_INVALID_NAME, 64},
      {ERROR_ALREADY_EXISTS, 58},
      {ERROR_NOT_DOS_DISK, 72},
      {ERROR_CRC, 57},
      {ERROR_WRITE_FAULT, 57},  // only a write makes it a device fault
  };
  for (const ErrorCase& c : general) EXPECT_EQ(DosErrorForWin32Error(c.win32), c.dos) << c.win32;

  const std::vector<ErrorCase> write = {
      {ERROR_WRITE_FAULT, 25}, {ERROR_DISK_FULL, 61}, {ERROR_ACCESS_DENIED, 75}, {ERROR_CRC, 57}};
  for (const ErrorCase& c : write) EXPECT_EQ(DosErrorForWin32WriteError(c.win32), c.dos) << c.win32;

  const std::vector<ErrorCase> rename = {
      {ERROR_SUCCESS, 0},           {ERROR_ACCESS_DENIED, 75}, {ERROR_SHARING_VIOLATION, 70},
      {ERROR_FILE_NOT_FOUND, 53},   {ERROR_PATH_NOT_FOUND, 76}, {ERROR_NOT_SAME_DEVICE, 5},
      {ERROR_ALREADY_EXISTS, 5}};
  for (const ErrorCase& c : rename) EXPECT_EQ(DosErrorForWin32RenameError(c.win32), c.dos) << c.win32;
}

struct CommandLineCase {
  std::wstring command_line;
  int error;
  std::string arguments;
};

TEST(Win32HostTest, ParametersAreJoinedWithBlanksInCp932) {
  const std::vector<CommandLineCase> cases = {
      {L"korva98.exe", 0, ""},
      {L"korva98.exe 20 MAIL.TXT", 0, "20 MAIL.TXT"},
      {L"\"C:\\Program Files\\korva98.exe\"   20  \"A B.TXT\"", 0, "20 A B.TXT"},
      {L"korva98 20 B:\\DATA\\MAIL.TXT", 0, "20 B:\\DATA\\MAIL.TXT"},
      {L"korva98 \" \" \"  \"", 0, "    "},
      {L"korva98 20 \u8868.TXT", 0, "20 \x95\x5C.TXT"},  // 表: 0x5C second byte
      {L"korva98 20 \uFF5E", 0, "20 \x81\x60"},           // ～ as CP932 has it
      {L"korva98 20 \U0001F600.TXT", err::kMalformedName, ""},
      {L"korva98 20 caf\u00E9.TXT", err::kMalformedName, ""},  // no "best fit" e
  };
  for (const CommandLineCase& c : cases) {
    Win32Host host(c.command_line);
    std::string arguments = "stale";
    EXPECT_EQ(host.CommandArguments(&arguments), c.error);
    EXPECT_EQ(arguments, c.arguments);
  }
}

// A drive letter the system does not have; '\0' when all are taken.
char MissingDrive() {
  const DWORD drives = GetLogicalDrives();
  for (char letter = 'Y'; letter >= 'B'; --letter) {
    if ((drives & (1u << (letter - 'A'))) == 0) return letter;
  }
  return '\0';
}

class Win32HostFileTest : public ::testing::Test {
 protected:
  // `relative` (CP932) under the scratch directory, as the host is given it.
  std::string Name(const std::string& relative) const { return dir_.path() + "\\" + relative; }
  // An ASCII `relative` under the scratch directory, for the wide API.
  std::wstring WideName(const std::string& relative) const {
    const std::string name = Name(relative);
    return std::wstring(name.begin(), name.end());
  }

  // A file written through the host. It is kept held to the end of the
  // test: a work file let go before it replaces anything is removed.
  int Create(const std::string& relative, const std::string& bytes) {
    std::unique_ptr<OutputFile> file;
    if (int error = host_.CreateOutput(Name(relative), nullptr, &file)) return error;
    if (int error = file->Write(bytes.data(), bytes.size())) return error;
    const int error = file->Close();
    created_.push_back(std::move(file));
    return error;
  }

  std::string Read(const std::string& name, int* error) {
    std::unique_ptr<InputFile> file;
    std::string bytes;
    // Unlocked, beside the writer that still holds a file Create made.
    *error = host_.OpenInput(name, InputLock::kNone, &file);
    if (*error) return bytes;
    char buffer[3];  // smaller than the file: several reads
    std::size_t count = 0;
    while ((*error = file->Read(buffer, sizeof buffer, &count)) == 0 && count > 0) {
      bytes.append(buffer, count);
    }
    EXPECT_EQ(file->Size(), static_cast<std::int64_t>(bytes.size()));
    return bytes;
  }

  FileIdentity Identity(const std::string& name) {
    FileIdentity identity;
    EXPECT_EQ(host_.Identify(name, &identity), 0) << name;
    return identity;
  }

  ScratchDir dir_;
  Win32Host host_{L"korva98.exe"};
  std::vector<std::unique_ptr<OutputFile>> created_;  // let go before dir_
};

struct OpenCase {
  std::string what;
  std::string name;  // "" stays empty; "@" is replaced by the scratch directory
  int input_error;
  int output_error;
};

TEST_F(Win32HostFileTest, NamesThatCannotBeOpenedGiveTheirDosNumbers) {
  dir_.MakeDir("data");
  dir_.Put("READONLY.TXT", "x", 0444);
  const char drive = MissingDrive();
  ASSERT_NE(drive, '\0');
  const std::vector<OpenCase> cases = {
      {"empty", "", 52, 52},
      {"missing file", "@\\NONE.TXT", 53, 0},
      {"missing directory", "@\\NODIR\\NONE.TXT", 76, 76},
      {"missing drive", std::string(1, drive) + ":\\DATA\\MAIL.TXT", 68, 68},
      {"missing drive, relative", std::string(1, drive) + ":MAIL.TXT", 68, 68},
      {"wildcard", "@\\M*.TXT", 64, 64},
      {"lone lead byte", "@\\MAIL\x82", 64, 64},
      {"directory", "@\\data", 75, 75},
      {"device", "NUL", 75, 75},
      {"read-only file", "@\\READONLY.TXT", 0, 75},
  };
  for (const OpenCase& c : cases) {
    std::string name = c.name;
    if (name.rfind('@', 0) == 0) name = dir_.path() + name.substr(1);
    std::unique_ptr<InputFile> input;
    EXPECT_EQ(host_.OpenInput(name, InputLock::kShared, &input), c.input_error) << c.what;
    input.reset();
    std::unique_ptr<OutputFile> output;
    EXPECT_EQ(host_.CreateOutput(name, nullptr, &output), c.output_error) << c.what;
  }
}

TEST_F(Win32HostFileTest, WrittenBytesReadBackUnderAnyCaseAndEitherSeparator) {
  ASSERT_EQ(Create("Mail.Txt", "line\r\n\x95\x5C\r\n"), 0);
  dir_.MakeDir("Sub");
  ASSERT_EQ(Create("Sub\\Deeper.Txt", "deep"), 0);
  int error = -1;
  EXPECT_EQ(Read(Name("MAIL.TXT"), &error), "line\r\n\x95\x5C\r\n");
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Read(dir_.path() + "/sub/DEEPER.TXT", &error), "deep");
  EXPECT_EQ(error, 0);
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"Mail.Txt", "Sub"}));
}

TEST_F(Win32HostFileTest, ANameWithABackslashSecondByteIsOneFile) {
  ASSERT_EQ(Create("\x95\x5C.TXT", "x"), 0);  // 表.TXT
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"\xE8\xA1\xA8.TXT"}));
  int error = -1;
  EXPECT_EQ(Read(Name("\x95\x5C.txt"), &error), "x");
  EXPECT_EQ(error, 0);
}

// The leaf is the entry's own spelling, whatever case the name is given
// in; a wildcard matches nothing, even where a file would fit it.
TEST_F(Win32HostFileTest, TheLeafOnDiskIsTheEntryFound) {
  dir_.Put("mail.txt", "x");
  dir_.MakeDir("Sub");
  dir_.Put("Sub/KORVA.CFG", "x");
  dir_.Put("\xE8\xA1\xA8.Txt", "x");  // 表.Txt in UTF-8
  struct Case {
    std::string name;  // under the scratch directory
    std::string leaf;  // CP932
  } cases[] = {
      {"\\MAIL.TXT", "mail.txt"},
      {"/mail.txt", "mail.txt"},
      {"\\sub/korva.cfg", "KORVA.CFG"},
      {"/SUB\\Korva.Cfg", "KORVA.CFG"},
      {"\\\x95\x5C.TXT", "\x95\x5C.Txt"},
      {"\\NONE.TXT", ""},
      {"\\NODIR\\MAIL.TXT", ""},
      {"\\M*.TXT", ""},
      {"\\MAIL.TX?", ""},
      {"\\MAIL<", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host_.LeafOnDisk(dir_.path() + c.name), c.leaf) << c.name;
  }
  EXPECT_EQ(host_.LeafOnDisk(""), "");
  EXPECT_EQ(host_.LeafOnDisk(dir_.path() + "\\MAIL\x82"), "");  // a lone lead byte
}

TEST_F(Win32HostFileTest, IdentityTellsTheSameFileUnderAnyName) {
  ASSERT_EQ(Create("MAIL.TMP", "x"), 0);
  const FileIdentity typed = Identity(Name("mail.tmp"));
  EXPECT_TRUE(typed.exists);
  EXPECT_TRUE(typed.SameFileAs(Identity(dir_.path() + "/sub/../MAIL.TMP")));
  std::unique_ptr<InputFile> open;
  ASSERT_EQ(host_.OpenInput(Name("Mail.Tmp"), InputLock::kNone, &open), 0);
  EXPECT_TRUE(open->identity().SameFileAs(typed));
  EXPECT_FALSE(open->identity().SameFileAs(Identity(Name("MAIL.TXT"))));
  EXPECT_FALSE(Identity(Name("MAIL.TXT")).exists);
  FileIdentity ignored;
  EXPECT_EQ(host_.Identify("", &ignored), 52);
}

TEST_F(Win32HostFileTest, AFileBeingWrittenIsRefusedToASecondWriter) {
  std::unique_ptr<OutputFile> first;
  ASSERT_EQ(host_.CreateOutput(Name("MAIL.tmp"), nullptr, &first), 0);
  ASSERT_EQ(first->Write("abc", 3), 0);
  std::unique_ptr<OutputFile> second;
  EXPECT_EQ(host_.CreateOutput(Name("mail.TMP"), nullptr, &second), 70);
  EXPECT_EQ(first->Close(), 0);
  EXPECT_EQ(host_.CreateOutput(Name("mail.TMP"), nullptr, &second), 70);  // still held
  EXPECT_EQ(dir_.Bytes("MAIL.tmp"), "abc");  // the refused opens emptied nothing
  first.reset();
  // Let go without replacing anything, it goes with its run.
  EXPECT_FALSE(dir_.Has("MAIL.tmp"));
}

// Another program's handle on `relative`, with the access and sharing it
// asks for; INVALID_HANDLE_VALUE when it is refused.
HANDLE OpenAsAnotherProgram(const std::wstring& name, DWORD access, DWORD sharing) {
  return CreateFileW(name.c_str(), access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

// Whether a writer that lets everyone else in could open it now.
bool WriterCouldOpen(const std::wstring& name) {
  HANDLE writer = OpenAsAnotherProgram(name, GENERIC_WRITE | DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (writer == INVALID_HANDLE_VALUE) return false;
  CloseHandle(writer);
  return true;
}

// Locked, an input keeps writers out while it is open and is kept out by
// one (70); unlocked, it shares the file with writers and deleters alike.
// A program that shares the file with no reader keeps both out.
TEST_F(Win32HostFileTest, AnInputIsLockedOnlyWhenAsked) {
  dir_.Put("MAIL.TXT", "text");
  for (InputLock lock : {InputLock::kShared, InputLock::kNone}) {
    const bool locks = lock == InputLock::kShared;
    std::unique_ptr<InputFile> file;
    ASSERT_EQ(host_.OpenInput(Name("MAIL.TXT"), lock, &file), 0);
    EXPECT_EQ(WriterCouldOpen(WideName("MAIL.TXT")), !locks);
    file.reset();
    EXPECT_TRUE(WriterCouldOpen(WideName("MAIL.TXT")));

    HANDLE writer = OpenAsAnotherProgram(WideName("MAIL.TXT"), GENERIC_WRITE, FILE_SHARE_READ);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(host_.OpenInput(Name("MAIL.TXT"), lock, &file), locks ? 70 : 0);
    if (!locks) {
      char buffer[8];
      std::size_t count = 0;
      ASSERT_EQ(file->Read(buffer, sizeof buffer, &count), 0);
      EXPECT_EQ(std::string(buffer, count), "text");
      file.reset();
    }
    CloseHandle(writer);

    HANDLE sole = OpenAsAnotherProgram(WideName("MAIL.TXT"), GENERIC_WRITE, 0);
    ASSERT_NE(sole, INVALID_HANDLE_VALUE);
    EXPECT_EQ(host_.OpenInput(Name("MAIL.TXT"), lock, &file), 70);
    CloseHandle(sole);
  }
}

// The hold of `name`, opened to be replaced and closed again as a run
// closes it; null when it cannot be opened.
std::shared_ptr<HeldFile> HoldOf(Win32Host& host, const std::string& name) {
  std::unique_ptr<InputFile> file;
  if (host.OpenInput(name, InputLock::kReplaced, &file) != 0) return nullptr;
  return file->Held();
}

TEST_F(Win32HostFileTest, TheWorkFileTakesTheMessageFilesPlace) {
  dir_.Put("Mail.Txt", "old");
  const std::shared_ptr<HeldFile> held = HoldOf(host_, Name("MAIL.TXT"));
  ASSERT_TRUE(held);
  std::unique_ptr<OutputFile> work;
  ASSERT_EQ(host_.CreateOutput(Name("MAIL.tmp"), held, &work), 0);
  ASSERT_EQ(work->Write("new", 3), 0);
  EXPECT_EQ(work->Replace(*held), 52);  // not closed yet
  ASSERT_EQ(work->Close(), 0);
  // Held after Close: no other run may empty it.
  std::unique_ptr<OutputFile> second;
  EXPECT_EQ(host_.CreateOutput(Name("MAIL.TMP"), nullptr, &second), 70);
  EXPECT_EQ(work->Replace(*held), 0);
  EXPECT_EQ(dir_.Bytes("Mail.Txt"), "new");
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"Mail.Txt"}));
}

// A file at the work file's name that no run holds is someone's, or what
// a killed run left: it is never emptied or removed (58).
TEST_F(Win32HostFileTest, AnExistingWorkFileIsNeverEmptied) {
  dir_.Put("MAIL.tmp", "stale and longer");
  std::unique_ptr<OutputFile> work;
  EXPECT_EQ(host_.CreateOutput(Name("MAIL.TMP"), nullptr, &work), 58);
  EXPECT_EQ(dir_.Bytes("MAIL.tmp"), "stale and longer");

  dir_.Put("OTHER.TXT", "someone else's");
  ASSERT_TRUE(CreateHardLinkW(WideName("LINK.tmp").c_str(), WideName("OTHER.TXT").c_str(), nullptr));
  EXPECT_EQ(host_.CreateOutput(Name("LINK.tmp"), nullptr, &work), 58);
  EXPECT_EQ(dir_.Bytes("OTHER.TXT"), "someone else's");
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"LINK.tmp", "MAIL.tmp", "OTHER.TXT"}));
}

// The calls below fail as `failing` says, with the error `error`.
enum class Failing { kNothing, kWrite, kFlush };
Failing failing = Failing::kNothing;
DWORD failing_error = 0;

BOOL WINAPI FaultyWriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                            LPOVERLAPPED overlapped) {
  if (failing != Failing::kWrite) return WriteFile(file, data, size, written, overlapped);
  SetLastError(failing_error);
  return FALSE;
}

BOOL WINAPI FaultyFlushFileBuffers(HANDLE file) {
  if (failing != Failing::kFlush) return FlushFileBuffers(file);
  SetLastError(failing_error);
  return FALSE;
}

// A full disk while writing or flushing removes the partial work file at
// once, so that the disk has room again; any other failure leaves it.
TEST_F(Win32HostFileTest, AFullDiskRemovesThePartialWorkFile) {
  Win32Calls calls;
  calls.WriteFile = FaultyWriteFile;
  calls.FlushFileBuffers = FaultyFlushFileBuffers;
  Win32Host host(L"korva98.exe", calls);
  struct Case {
    std::string what;
    Failing call;
    DWORD error;
    int code;
    bool kept;  // whether the partial file is there after the failure
  } cases[] = {
      {"write: disk full", Failing::kWrite, ERROR_DISK_FULL, 61, false},
      {"write: handle disk full", Failing::kWrite, ERROR_HANDLE_DISK_FULL, 61, false},
      {"write: quota", Failing::kWrite, 1295, 61, false},  // ERROR_DISK_QUOTA_EXCEEDED
      {"write: device fault", Failing::kWrite, ERROR_WRITE_FAULT, 25, true},
      {"flush: disk full", Failing::kFlush, ERROR_DISK_FULL, 61, false},
      {"flush: device fault", Failing::kFlush, ERROR_WRITE_FAULT, 25, true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<OutputFile> work;
    ASSERT_EQ(host.CreateOutput(Name("MAIL.tmp"), nullptr, &work), 0) << c.what;
    ASSERT_EQ(work->Write("first", 5), 0) << c.what;
    failing = c.call;
    failing_error = c.error;
    const int code = c.call == Failing::kWrite ? work->Write("more", 4) : work->Close();
    failing = Failing::kNothing;
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(dir_.Has("MAIL.tmp"), c.kept) << c.what;
    // Never put in place: a failed run's work file goes with it.
    work.reset();
    EXPECT_FALSE(dir_.Has("MAIL.tmp")) << c.what;
    DeleteFileW(WideName("MAIL.tmp").c_str());
  }
}

struct ReplaceCase {
  std::string what;
  std::string target;
  int error;
};

// Each case holds its target, then changes it before the replace; a hold
// of another file than the one the work file was made for is refused too.
TEST_F(Win32HostFileTest, ARefusedReplaceKeepsBothFiles) {
  const auto remove = [this] { DeleteFileW(WideName("MAIL.TXT").c_str()); };
  struct Case {
    std::string what;
    std::function<void()> meanwhile;
    int error;
  };
  const std::vector<Case> cases = {
      {"made read-only", [this] { dir_.Put("MAIL.TXT", "old", 0444); }, 75},
      {"changed since it was read", [this] { dir_.Put("MAIL.TXT", "old, then changed"); }, 70},
      {"removed since it was read", remove, 53},
      {"a directory since it was read",
       [this, remove] {
         remove();
         dir_.MakeDir("MAIL.TXT");
       },
       75},
  };
  for (const Case& c : cases) {
    dir_.Put("MAIL.TXT", "old");
    dir_.Put("OTHER.TXT", "other");
    const std::shared_ptr<HeldFile> held = HoldOf(host_, Name("MAIL.TXT"));
    const std::shared_ptr<HeldFile> other = HoldOf(host_, Name("OTHER.TXT"));
    ASSERT_TRUE(held && other) << c.what;
    std::unique_ptr<OutputFile> work;
    ASSERT_EQ(host_.CreateOutput(Name("MAIL.tmp"), held, &work), 0) << c.what;
    ASSERT_EQ(work->Write("new", 3), 0);
    ASSERT_EQ(work->Close(), 0);
    EXPECT_EQ(work->Replace(*other), 53) << c.what;
    c.meanwhile();
    EXPECT_EQ(work->Replace(*held), c.error) << c.what;
    EXPECT_EQ(dir_.Bytes("MAIL.tmp"), "new") << c.what;
    EXPECT_EQ(dir_.Bytes("OTHER.TXT"), "other") << c.what;
    // Let go with every message file as it was, the work file goes.
    work.reset();
    EXPECT_FALSE(dir_.Has("MAIL.tmp")) << c.what;
    SetFileAttributesW(WideName("MAIL.TXT").c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(WideName("MAIL.TXT").c_str());
    DeleteFileW(WideName("MAIL.TXT").c_str());
  }
}

TEST_F(Win32HostFileTest, AWorkFileNeverPutInPlaceIsRemovedUnlessItsNameIsAnotherFile) {
  std::unique_ptr<OutputFile> work;
  ASSERT_EQ(host_.CreateOutput(Name("MAIL.tmp"), nullptr, &work), 0);
  ASSERT_EQ(work->Write("partial", 7), 0);
  work.reset();
  EXPECT_FALSE(dir_.Has("MAIL.tmp"));

  ASSERT_EQ(host_.CreateOutput(Name("MAIL.tmp"), nullptr, &work), 0);
  ASSERT_EQ(work->Close(), 0);
  ASSERT_TRUE(MoveFileW(WideName("MAIL.tmp").c_str(), WideName("AWAY.tmp").c_str()));
  dir_.Put("MAIL.tmp", "planted");
  work.reset();
  EXPECT_EQ(dir_.Bytes("MAIL.tmp"), "planted");
}

BOOL WINAPI InformationDenied(HANDLE, LPBY_HANDLE_FILE_INFORMATION) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

// Standard output opened only to append, as cmd's ">>" opens it, is the
// file it is under each of its names, also where the handle may not read
// the file's information (as Windows may refuse a handle opened only to
// write); the null device is no file.
TEST_F(Win32HostFileTest, StandardOutputOpenedToAppendIsTheFileItIs) {
  dir_.Put("MAIL.TXT", "x");
  dir_.Put("OTHER.TXT", "y");
  ASSERT_TRUE(CreateHardLinkW(WideName("HARD.TXT").c_str(), WideName("MAIL.TXT").c_str(), nullptr));
  Win32Calls denying;
  denying.GetFileInformationByHandle = InformationDenied;
  const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  // Standard output is `name` for one look at it.
  auto output_as = [&](const Win32Host& host, const std::wstring& name) {
    const HANDLE appending = CreateFileW(name.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(appending, INVALID_HANDLE_VALUE);
    SetStdHandle(STD_OUTPUT_HANDLE, appending);
    const FileIdentity identity = const_cast<Win32Host&>(host).StandardOutputIdentity();
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    CloseHandle(appending);
    return identity;
  };
  for (bool denied : {false, true}) {
    SCOPED_TRACE(denied ? "information denied" : "information read");
    const Win32Host host(L"korva98.exe", denied ? denying : Win32Calls());
    for (const char* name : {"MAIL.TXT", "HARD.TXT"}) {
      const FileIdentity output = output_as(host, WideName(name));
      EXPECT_TRUE(output.exists) << name;
      EXPECT_TRUE(output.SameFileAs(Identity(Name("mail.txt")))) << name;
      EXPECT_FALSE(output.SameFileAs(Identity(Name("OTHER.TXT")))) << name;
    }
    EXPECT_FALSE(output_as(host, L"NUL").exists);
  }
}

TEST_F(Win32HostFileTest, AWorkFileMovedAwayIsNotPutInPlace) {
  dir_.Put("MAIL.TXT", "old");
  const std::shared_ptr<HeldFile> held = HoldOf(host_, Name("MAIL.TXT"));
  ASSERT_TRUE(held);
  std::unique_ptr<OutputFile> work;
  ASSERT_EQ(host_.CreateOutput(Name("MAIL.tmp"), held, &work), 0);
  ASSERT_EQ(work->Write("new", 3), 0);
  ASSERT_EQ(work->Close(), 0);
  ASSERT_TRUE(MoveFileW(WideName("MAIL.tmp").c_str(), WideName("AWAY.tmp").c_str()));
  dir_.Put("MAIL.tmp", "planted");
  EXPECT_EQ(work->Replace(*held), 70);
  EXPECT_EQ(dir_.Bytes("MAIL.TXT"), "old");
  EXPECT_EQ(dir_.Bytes("MAIL.tmp"), "planted");
}

}  // namespace
}  // namespace korva
