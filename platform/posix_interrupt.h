// The signals that end a run from outside: the hang-up, the keyboard's
// interrupt and quit, the timers, the CPU limit, kill's default and the
// two left to users (HUP, INT, QUIT, ALRM, TERM, USR1, USR2, XCPU, VTALRM,
// PROF).
//
// The run is one thread; the handler does only what is safe in a signal
// handler: it removes the files this run made and still names (the
// dot-lock, a work file before the replace step), writes one line to
// standard error and then ends the process by that same signal, so that
// whoever waits for it sees how it ended (128 + n in a shell), never a
// core file: one would hold mail text. The locks on the message file go
// with the process. What the handler may remove is noted here with the
// signals held back, so that it never sees half a note; the replace step
// holds them back from its start to its end, so that a signal never lands
// between the exchange and its check.
//
// Fault signals (SEGV, BUS, FPE, ILL, ABRT) are not caught: after one, the
// notes themselves cannot be trusted.
#ifndef KORVA_PLATFORM_POSIX_INTERRUPT_H_
#define KORVA_PLATFORM_POSIX_INTERRUPT_H_

#include <signal.h>
#include <sys/types.h>

#include <string_view>

namespace korva {

// Sets the handler for each of those signals that was not ignored when
// the process started: nohup, and a shell that starts a background job
// without job control, ignore some on purpose, and they stay ignored.
// (SIGKILL cannot be caught: a killed run leaves a stale dot-lock and a
// work file.)
void HandleInterrupts();

// The files a handler removes, each while `leaf` in `directory` is still
// the file (device, inode) noted.
enum class Undo { kDotLock, kWorkFile };
void NoteForUndo(Undo what, int directory, const char* leaf, dev_t device, ino_t inode);
void ForgetUndo(Undo what);

// The line the handler writes, as bytes ready for standard error (the
// driver words it, the host converts it).
void NoteInterruptLine(std::string_view bytes);
// Should raising the signal again not end the process, it exits with
// `base` plus the signal's number (the driver's choice, 128 as a shell
// shows it).
void NoteInterruptStatusBase(int base);

// Holds all the handled signals back while it lives; one that came
// meanwhile is handled when it ends.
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
