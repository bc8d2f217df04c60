#include "platform/posix_interrupt.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>


namespace korva {
namespace {

struct Noted {
  bool set = false;
  // Kept as a number, not duplicated: the descriptor must stay open until the note is forgotten.
  int directory = -1;
  char leaf[NAME_MAX + 1] = {};
  dev_t device = 0;
  ino_t inode = 0;
};

// The one place a signal handler can reach; written only with the
// signals held back.
struct UndoState {
  Noted files[2];
  char line[1024] = {};
  std::size_t line_size = 0;
  int status_base = 0;  // until the driver tells it
};
UndoState undo_state;

constexpr int kSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1,   SIGUSR2,
                            SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF};


void RemoveIfStillNoted(const Noted& noted) {
  if (!noted.set) return;
  struct stat now;
  // A link now at the name is compared as itself, not by what it points to.
  if (fstatat(noted.directory, noted.leaf, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      now.st_dev == noted.device && now.st_ino == noted.inode) {
    unlinkat(noted.directory, noted.leaf, 0);
  }
}

void WriteNotedLine() {
  const char* bytes = undo_state.line;
  std::size_t left = undo_state.line_size;
  while (left > 0) {
    const ssize_t written = write(STDERR_FILENO, bytes, left);
    if (written <= 0) break;
    bytes += written;
    left -= static_cast<std::size_t>(written);
  }
}

// Their default action dumps core, and a core file would hold mail text.
bool DumpsCore(int signal) { return signal == SIGQUIT || signal == SIGXCPU; }

// Ends the process by `signal` with its default action, so that its
// parent sees the signal and not an exit status. Only calls a handler may
// make: the signal is still blocked while its handler runs, and is let
// through alone once it no longer comes back here.
[[noreturn]] void EndBy(int signal) {
  if (DumpsCore(signal)) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
  }
  struct sigaction fallback;
  std::memset(&fallback, 0, sizeof fallback);
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Not reached while the signal ends the process; the status the driver
  // gave is the next best thing.
  _exit(undo_state.status_base + signal);
}

extern "C" void EndInterruptedRun(int signal) {
  for (const Noted& noted : undo_state.files) RemoveIfStillNoted(noted);
  WriteNotedLine();
  EndBy(signal);
}

sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kSignals) sigaddset(&set, signal);
  return set;
}

bool IgnoredNow(int signal) {
  struct sigaction current;
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void HandleInterrupts() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = EndInterruptedRun;
  // The others wait while one is handled, so the clean-up runs once.
  action.sa_mask = HandledSignals();
  for (int signal : kSignals) {
    if (!IgnoredNow(signal)) sigaction(signal, &action, nullptr);
  }
}

void NoteForUndo(Undo what, int directory, const char* leaf, dev_t device, ino_t inode) {
  InterruptsHeld held;
  Noted& noted = undo_state.files[static_cast<int>(what)];
  // Cleared first, so a leaf too long to store leaves an empty slot and not the previous note.
  noted.set = false;
  const std::size_t size = std::strlen(leaf);
  if (size >= sizeof noted.leaf) return;
  std::memcpy(noted.leaf, leaf, size + 1);
  noted.directory = directory;
  noted.device = device;
  noted.inode = inode;
  noted.set = true;
}

void ForgetUndo(Undo what) {
  InterruptsHeld held;
  undo_state.files[static_cast<int>(what)].set = false;
}

void NoteInterruptLine(std::string_view bytes) {
  InterruptsHeld held;
  const std::size_t size = std::min(bytes.size(), sizeof undo_state.line);
  std::memcpy(undo_state.line, bytes.data(), size);
  undo_state.line_size = size;
}

void NoteInterruptStatusBase(int base) {
  InterruptsHeld held;
  undo_state.status_base = base;
}


InterruptsHeld::InterruptsHeld() {
  const sigset_t set = HandledSignals();
  sigprocmask(SIG_BLOCK, &set, &saved_);
}

InterruptsHeld::~InterruptsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace korva
