// The built korva98 as a child process the test controls: started behind
// a gate, limited, run as another user or on a terminal, killed at a
// chosen moment, waited for with a time limit.
#ifndef KORVA_TESTS_POSIX_TOOL_PROCESS_H_
#define KORVA_TESTS_POSIX_TOOL_PROCESS_H_

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace korva::testing {

// How the tool runs on `terminal` (ToolStart): as a plain process that
// only has it open, or as a job of a session whose controlling terminal
// it is, in its foreground or background process group.
enum class TerminalJob { kNone, kForeground, kBackground };

// The exit status of a tool run as a job that was stopped by the terminal
// (and then killed).
inline constexpr int kStoppedByTerminal = 125;

struct ToolStart {
  std::string program;                // the tool to run; the built korva98 when empty
  std::string cwd;
  std::vector<std::string> args;      // after the program name
  std::string faketime;               // when set, the clock is pinned there (libfaketime)
  rlim_t file_size_limit = RLIM_INFINITY;
  rlim_t address_space_limit = RLIM_INFINITY;
  bool standard_descriptors_closed = false;  // 0, 1 and 2 all closed, nothing captured
  uid_t user = 0;                     // when not 0, runs as this user and group (needs root)
  int terminal = -1;                  // when set, standard input and output (a pty's slave)
  bool terminal_output = true;        // with `terminal`: standard output too
  TerminalJob job = TerminalJob::kNone;  // with `terminal`
  int gate = -1;                      // when set, exec waits for a byte from this pipe (StartGate)
  // The tool starts with no signal blocked and every one at its default
  // action, whatever this process has, except these, which it starts
  // ignoring (as under nohup).
  std::vector<int> ignored_signals;
  bool cores_allowed = false;         // RLIMIT_CORE raised to unlimited
  bool reader_gone = false;           // standard output a pipe nobody reads any more
  std::string locale = "C";           // LC_ALL
};

// The libfaketime to preload, or "" when it is not installed.
const std::string& FaketimeLibrary();

// In a child between fork and exec: pins the clock of the program about to
// run at `faketime` ("2026-01-01 12:00:07") by preloading libfaketime; does
// nothing when `faketime` is empty.
void PinClockForExec(const std::string& faketime);

class ToolProcess {
 public:
  explicit ToolProcess(const ToolStart& start);
  ~ToolProcess();
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  // Waits at most `seconds`; a process still running then is killed and
  // its status is -1, as for any end that is not an exit.
  ToolRun Wait(double seconds);
  void Kill();
  // Sends `signal` to the tool.
  void Signal(int signal);

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  int errors_ = -1;
};

// A gate for starting several processes at once: each child waits on
// `reader` for one byte, and Open(n) gives n of them in one write.
class StartGate {
 public:
  StartGate();
  ~StartGate();
  int reader() const { return fds_[0]; }
  void Open(int children);

 private:
  int fds_[2] = {-1, -1};
};

// The user id of "nobody", or 0 when the tests cannot change user (not root).
uid_t NobodyWhenRoot();

// Whether RLIMIT_CORE decides if a core file is written: a core_pattern
// that pipes cores to a program gets them whatever the limit says, and
// the kernel then reports one dumped.
bool CoreLimitIsHonoured();

// A copy of the built korva98 in `dir`, which any user may run: the build
// tree may lie where another user cannot reach it.
std::string ToolCopyIn(const ScratchDir& dir);

// Sleeps for `seconds`.
void Sleep(double seconds);

// Seconds since an arbitrary start, monotonic.
double Now();

}  // namespace korva::testing

#endif  // KORVA_TESTS_POSIX_TOOL_PROCESS_H_
