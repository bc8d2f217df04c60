/*
 * Ends the process on one of three signals, first undoing what has been noted. Ordinary code fills
 * one static record through the note and forget calls, which block those signals while they write.
 * The handler can therefore read the record without a lock, as it cannot run in the middle of an
 * update.
 */
#include "platform/posix_interrupt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "text/messages.h"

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
};
UndoState undo_state;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

constexpr std::string_view kInterrupted = messages::interrupt::kInterrupted.sjis;
constexpr std::string_view kInterruptedAfterReplace =
    messages::interrupt::kInterruptedAfterReplace.sjis;

void RemoveIfStillNoted(const Noted& noted) {
  if (!noted.set) return;
  struct stat now;
  // A link now at the name is compared as itself, not by what it points to.
  if (fstatat(noted.directory, noted.leaf, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      now.st_dev == noted.device && now.st_ino == noted.inode) {
    unlinkat(noted.directory, noted.leaf, 0);
  }
}

extern "C" void EndInterruptedRun(int) {
  for (const Noted& noted : undo_state.files) RemoveIfStillNoted(noted);
  const char* bytes = undo_state.line;
  std::size_t left = undo_state.line_size;
  // A short write goes on from where it stopped: 25 of 40 bytes taken leaves 15. An error ends the
  // loop, since the exit must follow anyway.
  while (left > 0) {
    const ssize_t written = write(STDERR_FILENO, bytes, left);
    if (written <= 0) break;
    bytes += written;
    left -= static_cast<std::size_t>(written);
  }
  // Skips exit handlers and stdio flushing, which are not safe in a signal handler.
  _exit(2);
}

sigset_t InterruptSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kSignals) sigaddset(&set, signal);
  return set;
}

}  // namespace

void HandleInterrupts() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = EndInterruptedRun;
  // The other two wait while one is handled.
  action.sa_mask = InterruptSignals();
  for (int signal : kSignals) sigaction(signal, &action, nullptr);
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

std::string_view InterruptedText() { return kInterrupted; }
std::string_view InterruptedAfterReplaceText() { return kInterruptedAfterReplace; }

InterruptsHeld::InterruptsHeld() {
  const sigset_t set = InterruptSignals();
  // Saving the old mask lets holds nest: an inner one, as in NoteForUndo, restores a mask that
  // still blocks the signals.
  sigprocmask(SIG_BLOCK, &set, &saved_);
}

InterruptsHeld::~InterruptsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace korva
