// Running the tool and converting text on POSIX.
#include "tests/test_support.h"

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "tests/posix_tool_process.h"

namespace korva::testing {
namespace {

// Reads both pipes to their ends at once, so that neither can fill up and
// stall the tool while the other is being read.
void ReadBoth(int out_fd, std::string* out, int err_fd, std::string* err) {
  // Each entry's descriptor doubles as its state: it turns to -1 once that pipe has ended, and the
  // loop runs until both have.
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* into[2] = {out, err};
  int open_count = 2;
  while (open_count > 0) {
    // Waits without a limit; a failed poll, as when a signal interrupts it, is simply tried again.
    if (poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        // poll skips a negative descriptor, so the ended pipe no longer wakes the loop. A read
        // error counts as an end too. Closing the real descriptor is left to the caller.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
}

}  // namespace

bool HaveFaketime() { return !FaketimeLibrary().empty(); }

// Blocks until the tool has closed both outputs and ended, with no time limit, unlike
// ToolProcess::Wait.
ToolRun RunTool(const ToolOptions& options) {
  std::vector<std::string> argv = {KORVA_EXE};
  argv.insert(argv.end(), options.args.begin(), options.args.end());
  // These pointers reach into the strings of `argv`, which must not change before the exec.
  std::vector<char*> raw;
  for (std::string& arg : argv) raw.push_back(arg.data());
  raw.push_back(nullptr);

  int pipe_fds[2];
  int error_fds[2];
  if (pipe(pipe_fds) != 0 || pipe(error_fds) != 0) throw std::runtime_error("pipe");
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    dup2(pipe_fds[1], 1);
    dup2(error_fds[1], 2);
    for (int fd : {pipe_fds[0], pipe_fds[1], error_fds[0], error_fds[1]}) close(fd);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    setenv("LC_ALL", options.locale.c_str(), 1);
    // Set after the fork, so the preload never touches the test runner's own environment.
    PinClockForExec(options.faketime);
    execvp(raw[0], raw.data());
    _exit(127);
  }
  // While the parent holds a write end, its pipe never reports an end and ReadBoth would not
  // return.
  close(pipe_fds[1]);
  close(error_fds[1]);
  ToolRun run;
  ReadBoth(pipe_fds[0], &run.output, error_fds[0], &run.errors);
  close(pipe_fds[0]);
  close(error_fds[0]);
  int status = 0;
  // Reaped only after the reading: a tool blocked on a full pipe would never end.
  waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.core_dumped = WIFSIGNALED(status) && WCOREDUMP(status);
  // A crash or a sanitizer's report: let it be seen beside the failing test.
  if (run.status < 0 || run.status > 2) std::fputs(run.errors.c_str(), stderr);
  return run;
}

std::string Sjis(const std::string& utf8) {
  iconv_t convert = iconv_open("CP932", "UTF-8");
  if (convert == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
  std::string in = utf8;
  // CP932 needs at most two bytes a character, UTF-8 at least one, so this is room enough. A
  // three-byte ａ gets 10 bytes, leaves 8 unused and is cut to 2.
  std::string out(in.size() * 2 + 4, '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t from_left = in.size();
  std::size_t to_left = out.size();
  std::size_t result = iconv(convert, &from, &from_left, &to, &to_left);
  iconv_close(convert);
  if (result == static_cast<std::size_t>(-1)) throw std::runtime_error("not CP932: " + utf8);
  out.resize(out.size() - to_left);
  return out;
}

std::string ErrorLine(const std::string& text) { return text + "\n"; }

bool ToolHasPosixShell() { return true; }

const Catalogue& ToolTexts() { return EnglishTexts(); }

std::string ToolText(const std::string& cp932) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (char c : cp932) {
    // Unsigned, since a negative char would pass the test below. Byte 0x82 comes out as the four
    // characters \x82.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      shown.push_back(c);
    } else {
      shown += "\\x";
      shown.push_back(kHex[byte >> 4]);
      shown.push_back(kHex[byte & 0xF]);
    }
  }
  return shown;
}

}  // namespace korva::testing
