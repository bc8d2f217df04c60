// SIGINT, SIGTERM and SIGHUP end a run as a failure does.
//
// The run is one thread; the handler does only what is safe in a signal
// handler: it removes the files this run made and still names (the
// dot-lock, a work file before the replace step), writes one line to
// standard error and exits with 2. The locks on the message file go with
// the process. What the handler may remove is noted here with the signals
// held back, so that it never sees half a note; the replace step holds
// them back from its start to its end, so that a signal never lands
// between the exchange and its check.
#ifndef KORVA_PLATFORM_POSIX_INTERRUPT_H_
#define KORVA_PLATFORM_POSIX_INTERRUPT_H_

#include <signal.h>
#include <sys/types.h>

#include <string_view>

namespace korva {

// Sets the handler for the three signals (not for SIGKILL, which cannot
// be caught: a killed run leaves a stale dot-lock and a work file).
void HandleInterrupts();

// The files a handler removes, each while `leaf` in `directory` is still
// the file (device, inode) noted.
enum class Undo { kDotLock, kWorkFile };
void NoteForUndo(Undo what, int directory, const char* leaf, dev_t device, ino_t inode);
void ForgetUndo(Undo what);

// The line the handler writes, as bytes ready for standard error.
void NoteInterruptLine(std::string_view bytes);

// The texts of that line after "korva98: FILE: ", in Shift-JIS.
std::string_view InterruptedText();
std::string_view InterruptedAfterReplaceText();

// Holds the three signals back while it lives; one that came meanwhile
// is handled when it ends.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace korva

#endif  // KORVA_PLATFORM_POSIX_INTERRUPT_H_
