#include "platform/posix_host.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <ctime>
#include <utility>

#include "ground/dos_errors.h"
#include "ground/sjis.h"
#include "platform/dos_name.h"
#include "platform/posix_catalogue.h"
#include "platform/posix_errors.h"
#include "platform/posix_files.h"
#include "platform/posix_interrupt.h"
#include "platform/posix_write_all.h"
#include "platform/system_host.h"
#include "text/screen.h"

namespace korva {

namespace {

// Only the character set is taken from the user's locale (LC_ALL,
// LC_CTYPE or LANG, as setlocale ranks them): nothing the tool writes
// depends on the other categories, and loading them would cost a run a
// dozen files.
std::string AdoptUserLocale() {
  std::setlocale(LC_CTYPE, "");
  return nl_langinfo(CODESET);
}

// A standard descriptor that was closed would be taken by the next file
// opened, and the run's own screen text and error line would then be
// written into korva.cfg or the work file. Each closed one is opened on
// /dev/null, or where there is none on the root directory, which takes no
// write.
void OpenClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened < 0) opened = open("/", O_RDONLY | O_DIRECTORY);
    // The lowest free descriptor is this one, as those below are open.
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

// Past the file-size limit a write then fails with EFBIG, reported as a
// full disk, instead of the signal ending the run without a word.
std::string TakeOverProcess() {
  OpenClosedStandardDescriptors();
  std::signal(SIGXFSZ, SIG_IGN);
  HandleInterrupts();
  return AdoptUserLocale();
}

// The standard streams are written with the system's own calls: the
// host's table of calls is the seam for the files a run changes.
int WriteStandard(int fd, const char* data, std::size_t size) {
  static constexpr PosixCalls kSystemCalls;
  return WriteAll(kSystemCalls, fd, data, size);
}

// Puts the terminal back as it was found; TCSAFLUSH also drops whatever
// else the key sent (the rest of an escape sequence).
class TerminalModeGuard {
 public:
  explicit TerminalModeGuard(const termios& saved) : saved_(saved) {}
  ~TerminalModeGuard() { tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_); }
  TerminalModeGuard(const TerminalModeGuard&) = delete;
  TerminalModeGuard& operator=(const TerminalModeGuard&) = delete;

 private:
  termios saved_;
};

// Reads and drops the lines typed ahead. True when the input has ended:
// a read that gives nothing, as the end-of-input key at the start of a
// line makes it, or a terminal that has hung up.
bool InputEndedWhileDiscarding() {
  char keys[256];
  for (;;) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t got = read(STDIN_FILENO, keys, sizeof keys);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return true;
  }
}

// The DOS name of the directory holding `parsed`'s last component.
std::string DirectoryKey(const DosName& parsed) {
  std::string key = parsed.absolute ? "\\" : "";
  for (std::size_t i = 0; i + 1 < parsed.components.size(); ++i) {
    if (i > 0) key.push_back('\\');
    key.append(parsed.components[i]);
  }
  return key;
}

// The DOS form of a host path: CP932, "\" between the components as the
// driver splits them; a "\" inside a component would be taken for one.
int DosFormOf(Charset& charset, const std::string& path, std::string* name) {
  if (path.find('\\') != std::string::npos) return err::kMalformedName;
  if (!charset.ToCp932(path, name)) return err::kMalformedName;
  for (char& c : *name) {
    if (c == '/') c = '\\';  // 0x2F is never the second byte of a character
  }
  return 0;
}

std::string EscapedBeyondAscii(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      escaped.push_back(c);
    } else {
      escaped += "\\x";
      escaped.push_back(kHex[byte >> 4]);
      escaped.push_back(kHex[byte & 0xF]);
    }
  }
  return escaped;
}

void Pause(long nanoseconds) {
  timespec left{0, nanoseconds};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace

PosixHost::PosixHost(int argc, const char* const* argv)
    : PosixHost(argc, argv, TakeOverProcess()) {
  owns_process_ = true;
  own_texts_ = std::make_unique<PosixCatalogue>(nl_langinfo(CODESET));
  texts_ = own_texts_.get();
}

PosixHost::PosixHost(int argc, const char* const* argv, std::string codeset,
                     const PosixCalls& calls)
    : charset_(std::move(codeset)),
      calls_(calls),
      reports_(std::make_shared<FileReports>(
          [this](const std::string& text) {
            ShowErrorLine(std::string(conventions().program_prefix) + text);
          },
          [this](const std::string& name) {
            // A name with no CP932 form is shown byte for byte.
            std::string cp932;
            return charset_.ToCp932(name, &cp932) ? cp932 : name;
          },
          [this]() -> const Catalogue& { return Texts(); })) {
  for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
}

void PosixHost::SetConventions(const Conventions& conventions) {
  Host::SetConventions(conventions);
  NoteInterruptStatusBase(conventions.interrupted_status_base);
}

// Converted now: the handler may only write bytes ready for it.
void PosixHost::SetInterruptLines(std::string_view during, std::string_view after_replace) {
  NoteInterruptLine(ErrorLineBytes(during));
  line_after_replace_ = ErrorLineBytes(after_replace);
}

void PosixHost::WillWrite(Writes what) {
  if (owns_process_ && what == Writes::kFiles) std::signal(SIGPIPE, SIG_IGN);
}

int PosixHost::CommandArguments(std::string* text) {
  text->clear();
  std::string converted;
  for (const std::string& argument : arguments_) {
    if (!charset_.ToCp932(argument, &converted)) return err::kMalformedName;
    if (&argument != &arguments_.front()) text->push_back(' ');
    text->append(converted);
  }
  return 0;
}

int PosixHost::DirectoryFor(const DosName& parsed, SharedDirectory* directory) {
  const std::string key = DirectoryKey(parsed);
  auto kept = directories_.find(key);
  if (kept != directories_.end()) {
    *directory = kept->second;
    return 0;
  }
  std::string path = parsed.absolute ? "/" : ".";
  if (parsed.components.size() > 1) {
    HostPath where;
    if (int error = ResolveDosName(key, charset_, &where)) return error;
    path = where.path;
  }
  if (int error = OpenDirectory(path, directory)) return error;
  directories_[key] = *directory;
  return 0;
}

int PosixHost::Locate(const std::string& name, Place* place) {
  auto known = places_.find(name);
  if (known != places_.end()) {
    *place = known->second;
    return 0;
  }
  if (int error = Find(name, place)) return error;
  // A name not found yet may be made under another case meanwhile.
  if (place->found) places_[name] = *place;
  return 0;
}

int PosixHost::Find(const std::string& name, Place* place) {
  DosName parsed;
  if (int error = ParseDosName(name, &parsed)) return error;
  std::string leaf = ".";
  if (!parsed.components.empty()) {
    if (!charset_.FromCp932(parsed.components.back(), &leaf)) return err::kMalformedName;
    // A lone lead byte may have swallowed a "/" (or the set converted
    // something into one); the OS would take it for a separator.
    if (leaf.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
      return err::kMalformedName;
    }
  }
  if (int error = DirectoryFor(parsed, &place->directory)) return error;
  const int directory_fd = place->directory->fd.get();
  if (int error = FindEntry(directory_fd, leaf, charset_, &place->leaf, &place->found)) return error;
  const std::string& directory = place->directory->path;
  place->path = directory == "." ? place->leaf
                : directory == "/" ? "/" + place->leaf
                                   : directory + "/" + place->leaf;
  return 0;
}

std::string PosixHost::FoldedName(const Place& place) {
  return charset_.FoldCase(AbsolutePath(place.path));
}

int PosixHost::OpenInput(const std::string& name, InputLock lock,
                         std::unique_ptr<InputFile>* file) {
  Place place;
  if (int error = Locate(name, &place)) return error;
  std::shared_ptr<ReplaceHold> hold;
  if (int error = OpenInputFile(calls_, place, FoldedName(place), lock, reports_, file, &hold)) return error;
  if (!hold) return 0;
  hold->line_after_replace = line_after_replace_;
  hold->link_end = name;
  if (!hold->followed) return 0;
  hold->link_end_error = DosFormOf(charset_, hold->target.path, &hold->link_end);
  // The work file is made in the target's directory, through the handle
  // the target was found by.
  DosName parsed;
  if (hold->link_end_error == 0 && ParseDosName(hold->link_end, &parsed) == 0) {
    directories_[DirectoryKey(parsed)] = hold->target.directory;
  }
  return 0;
}

int PosixHost::CreateOutput(const std::string& name, const std::shared_ptr<HeldFile>& replaces,
                            std::unique_ptr<OutputFile>* file) {
  Place place;
  if (int error = Locate(name, &place)) return error;
  // Only this host's own holds come here: it gave them.
  return CreateWorkFile(calls_, place, FoldedName(place),
                        std::static_pointer_cast<ReplaceHold>(replaces), reports_, file);
}

int PosixHost::Identify(const std::string& name, FileIdentity* identity) {
  Place place;
  if (Locate(name, &place) != 0) {
    // A directory that cannot be opened: the file is not there for now.
    HostPath where;
    if (int error = ResolveDosName(name, charset_, &where)) return error;
    *identity = IdentityOf(charset_.FoldCase(AbsolutePath(where.path)), nullptr);
    return 0;
  }
  struct stat info;
  const bool exists = fstatat(place.directory->fd.get(), place.leaf.c_str(), &info, 0) == 0;
  *identity = IdentityOf(FoldedName(place), exists ? &info : nullptr);
  return 0;
}

std::string PosixHost::LeafOnDisk(const std::string& name) {
  Place place;
  if (Locate(name, &place) != 0) return {};
  // The entry itself, a link included, as a listing shows it.
  struct stat info;
  if (fstatat(place.directory->fd.get(), place.leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return {};
  }
  std::string leaf;
  if (!charset_.ToCp932(place.leaf, &leaf)) return {};
  return leaf;
}

int PosixHost::FollowLinks(const std::string& name, std::string* target) {
  Place place;
  if (int error = Locate(name, &place)) return error;
  Place end;
  bool followed = false;
  if (int error = WalkLinks(place, false, &end, &followed)) return error;
  if (!followed) {
    *target = name;
    return 0;
  }
  return DosFormOf(charset_, end.path, target);
}

ClockReading PosixHost::Now() {
  ClockReading reading;
  timespec now;
  tm local;
  if (clock_gettime(CLOCK_REALTIME, &now) != 0 || !localtime_r(&now.tv_sec, &local)) {
    return reading;
  }
  reading.hour = local.tm_hour;
  reading.minute = local.tm_min;
  reading.second = local.tm_sec;
  reading.hundredths = static_cast<int>(now.tv_nsec / 1000 / 10000);
  return reading;
}

// A terminal shows the locale's characters; redirected output stays CP932,
// byte for byte. These are the screen texts.
int PosixHost::ShowOn(int fd, std::string_view bytes) {
  if (isatty(fd) && !charset_.passes_cp932_through()) {
    std::string shown = charset_.FromCp932ForDisplay(bytes);
    return WriteStandard(fd, shown.data(), shown.size());
  }
  return WriteStandard(fd, bytes.data(), bytes.size());
}

// Text for people and tools is read in files and pipes as much as on a
// terminal, so it follows the locale wherever it goes: UTF-8 for a UTF-8
// locale, the Shift-JIS bytes themselves for a Shift-JIS one (a
// conversion to glibc's SHIFT_JIS would fail at the full-width tilde,
// whose CP932 form it does not know). Any other set gets ASCII: the
// English texts as they are, every other byte (of a name, of a line
// quoted from a file) as \xNN, so that a cron mail or a build log never
// shows stray bytes.
std::string PosixHost::TextBytes(std::string_view lines) {
  if (charset_.is_utf8()) return charset_.FromCp932ForDisplay(lines);
  if (charset_.is_shift_jis()) return std::string(lines);
  return EscapedBeyondAscii(lines);
}

std::string PosixHost::EndedAsThisSystem(std::string_view lines) const {
  return Relined(lines, conventions().text_line_end, conventions().posix_line_end);
}

std::string PosixHost::ScreenTextBytes(std::string_view lines) {
  return charset_.is_utf8() ? charset_.FromCp932ForDisplay(lines) : std::string(lines);
}

int PosixHost::Show(std::string_view bytes) { return ShowOn(STDOUT_FILENO, bytes); }

int PosixHost::ShowScreenText(std::string_view lines) {
  const std::string bytes = ScreenTextBytes(EndedAsThisSystem(lines));
  return WriteStandard(STDOUT_FILENO, bytes.data(), bytes.size());
}

void PosixHost::ShowScreenErrorLine(std::string_view line) {
  std::string bytes = ScreenTextBytes(line);
  bytes.append(conventions().posix_line_end);
  WriteStandard(STDERR_FILENO, bytes.data(), bytes.size());
}

int PosixHost::ShowText(std::string_view lines) {
  const std::string bytes = TextBytes(EndedAsThisSystem(lines));
  return WriteStandard(STDOUT_FILENO, bytes.data(), bytes.size());
}

std::string PosixHost::ErrorLineBytes(std::string_view line) {
  std::string bytes(line);
  bytes.append(conventions().posix_line_end);
  return TextBytes(bytes);
}

void PosixHost::ShowErrorLine(std::string_view line) {
  const std::string bytes = ErrorLineBytes(line);
  WriteStandard(STDERR_FILENO, bytes.data(), bytes.size());
}

// A terminal that shows UTF-8 gets the data converted, as the screen
// texts are, a character that does not convert shown as '?'. A Shift-JIS
// or ASCII terminal, a pipe and a file get the bytes as they are. A lead
// byte that ends one write waits there for the byte after it.
int PosixHost::WriteOutput(std::string_view bytes) {
  if (!charset_.is_utf8() || !isatty(STDOUT_FILENO)) {
    return WriteStandard(STDOUT_FILENO, bytes.data(), bytes.size());
  }
  std::string cp932 = std::move(output_lead_byte_);
  output_lead_byte_.clear();
  cp932.append(bytes);
  std::size_t whole = 0;
  while (whole < cp932.size() && !(whole + 1 == cp932.size() &&
                                   IsLeadByte(static_cast<unsigned char>(cp932[whole])))) {
    whole += CharWidthAt(cp932, whole);
  }
  output_lead_byte_ = cp932.substr(whole);
  const std::string shown = charset_.FromCp932ForDisplay(std::string_view(cp932).substr(0, whole));
  return WriteStandard(STDOUT_FILENO, shown.data(), shown.size());
}

// A job in the background of its terminal would be stopped by reading a
// key (SIGTTIN) or by setting the terminal's mode (SIGTTOU), and would stay
// stopped until brought to the foreground: only the foreground process
// group of the terminal waits.
FileIdentity PosixHost::StandardOutputIdentity() {
  struct stat info;
  const bool file = fstat(STDOUT_FILENO, &info) == 0 && S_ISREG(info.st_mode);
  return IdentityOf(std::string(), file ? &info : nullptr);
}

bool PosixHost::Interactive() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

void PosixHost::WaitForKey() {
  Pause(500'000'000);
  termios saved;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;  // not a terminal: no key to wait for
  if (InputEndedWhileDiscarding()) return;
  tcflush(STDIN_FILENO, TCIFLUSH);  // a line typed ahead but not ended
  TerminalModeGuard restore(saved);
  termios raw = saved;
  // ISIG off as well: Ctrl-C is a key like any other here, and the
  // terminal is always put back.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
  char key;
  while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
}

std::unique_ptr<Host> MakeSystemHost(int argc, const char* const* argv) {
  return std::make_unique<PosixHost>(argc, argv);
}

}  // namespace korva
