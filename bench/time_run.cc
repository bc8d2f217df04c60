// Runs a command and prints its wall time, CPU time (user + system) and
// peak resident size, on one line: "wall_s cpu_s rss_kib status".
//
//   time_run [-C DIR] [-e NAME=VALUE]... COMMAND ARGS...
//
// The command's standard output goes to /dev/null. -C runs it in DIR; -e sets a variable in its environment only,
// so that a preloaded library (libfaketime) does not touch the timing.
//
// Wall time comes from the monotonic clock around fork and wait; CPU time
// and peak RSS from the rusage of the child and the children it waited for.
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

double Seconds(const timespec& t) { return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9; }
double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; }

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const char* directory = nullptr;
  std::vector<char*> settings;
  while (first + 1 < argc && argv[first][0] == '-') {
    if (std::strcmp(argv[first], "-C") == 0) directory = argv[first + 1];
    else if (std::strcmp(argv[first], "-e") == 0) settings.push_back(argv[first + 1]);
    else break;
    first += 2;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: time_run [-C DIR] [-e NAME=VALUE]... COMMAND ARGS...\n");
    return 2;
  }
  timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 1;
  }
  if (child == 0) {
    if (directory && chdir(directory) != 0) _exit(126);
    for (char* setting : settings) putenv(setting);
    int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, STDOUT_FILENO) < 0) _exit(126);
    execvp(argv[first], argv + first);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) < 0) {
    std::perror("wait4");
    return 1;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  std::printf("%.6f %.6f %ld %d\n", Seconds(end) - Seconds(start),
              Seconds(usage.ru_utime) + Seconds(usage.ru_stime), usage.ru_maxrss,
              WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return 0;
}
