// The texts for people and tools follow the user's locale on POSIX,
// whether they go to a terminal or through a pipe: UTF-8 in a UTF-8
// locale, the Shift-JIS bytes themselves in any other.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace korva::testing {
namespace {

struct Sink {
  bool terminal;
  std::string bytes;  // what arrived
  int status = -1;
};

// Reads `fd` until its writers are gone (a pty's master gives EIO then).
std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return bytes;
    }
  }
}

// Runs korva98 `args` in `dir` under `locale`, with the standard output
// (fd 1) or the standard error (fd 2) on a pseudo-terminal or a pipe, and
// the other on /dev/null; returns what that one received.
Sink RunTo(const ScratchDir& dir, const std::string& locale, std::vector<std::string> args, int fd,
           bool terminal) {
  Sink sink{terminal, {}};
  int reader = -1;
  int writer = -1;
  if (terminal) {
    reader = posix_openpt(O_RDWR | O_NOCTTY);
    if (reader < 0 || grantpt(reader) != 0 || unlockpt(reader) != 0) return sink;
    writer = open(ptsname(reader), O_RDWR | O_NOCTTY);
    termios raw;
    if (writer < 0 || tcgetattr(writer, &raw) != 0) return sink;
    raw.c_oflag &= static_cast<tcflag_t>(~OPOST);  // LF stays LF on the way
    tcsetattr(writer, TCSANOW, &raw);
  } else {
    int fds[2];
    if (pipe(fds) != 0) return sink;
    reader = fds[0];
    writer = fds[1];
  }
  std::vector<std::string> argv = {KORVA_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw_argv;
  for (std::string& arg : argv) raw_argv.push_back(arg.data());
  raw_argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(fd == 1 ? writer : null, 1);
    dup2(fd == 2 ? writer : null, 2);
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    setenv("LC_ALL", locale.c_str(), 1);
    execv(raw_argv[0], raw_argv.data());
    _exit(127);
  }
  close(writer);
  sink.bytes = ReadAll(reader);
  close(reader);
  int status = 0;
  waitpid(child, &status, 0);
  sink.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return sink;
}

bool LocaleAvailable(const std::string& name) {
  locale_t locale = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  freelocale(locale);
  return true;
}

TEST(PosixLocaleTest, FindingsAndErrorLinesFollowTheLocaleOnATerminalAndThroughAPipe) {
  // A finding in Japanese with ～ (CP932 0x81 0x60), which SHIFT_JIS
  // itself has not: the Shift-JIS bytes must pass as they are. Outside a
  // Japanese locale the finding is in English.
  ScratchDir dir;
  dir.Put("korva.cfg", CrLf({"MAIL", "DEF_SIGN", "--", "BOARD_01", "25FOO", "x", "END",
                             "BOARD_END", "END"}));
  dir.Put("MAIL.TXT", CrLf({"DW;FOO;x", "--", "/ES"}));
  const std::string japanese = "エントリ見出し「25FOO」の番号が 0\uFF5E20 の外です";
  const std::string english = "The number of the entry header \"25FOO\" is outside 0 to 20.";
  const struct {
    const char* locale;
    bool utf8;
    bool japanese;
  } locales[] = {{"C", false, false},
                 {"C.UTF-8", true, false},
                 {"ja_JP.UTF-8", true, true},
                 {"ja_JP.SJIS", false, true}};
  for (const auto& l : locales) {
    SCOPED_TRACE(l.locale);
    if (!LocaleAvailable(l.locale)) {
      if (std::getenv("KORVA_REQUIRE_LOCALES")) {
        ADD_FAILURE() << l.locale << " is missing (tools/setup ci generates it)";
      } else {
        std::printf("skipped: the locale %s is missing (tools/setup ci generates it)\n", l.locale);
      }
      continue;
    }
    const std::string finding = "korva.cfg:5: " + (l.japanese ? japanese : english);
    const std::string check =
        l.japanese ? "korva.cfg:5: エラー: " + japanese + "\nエラー 1 件、警告 0 件\n"
                   : "korva.cfg:5: error: " + english + "\nErrors: 1, warnings: 0.\n";
    const std::string errors =
        "korva98: " + finding + "\n" +
        (l.japanese ? "korva98: 詳しくは korva98 --check 20 MAIL.TXT\n"
                    : "korva98: To see more: korva98 --check 20 MAIL.TXT\n");
    auto encoded = [&](const std::string& utf8) {
      if (l.utf8) return utf8;
      std::string sjis;
      std::size_t start = 0;
      for (std::size_t end; (end = utf8.find('\n', start)) != std::string::npos; start = end + 1) {
        sjis += Sjis(utf8.substr(start, end - start)) + "\n";
      }
      return sjis;
    };
    for (bool terminal : {true, false}) {
      SCOPED_TRACE(terminal ? "a terminal" : "a pipe");
      Sink report = RunTo(dir, l.locale, {"--check", "20", "MAIL.TXT"}, 1, terminal);
      EXPECT_EQ(report.status, 2);
      EXPECT_EQ(report.bytes, encoded(check));
      Sink error = RunTo(dir, l.locale, {"20", "MAIL.TXT"}, 2, terminal);
      EXPECT_EQ(error.status, 1);
      EXPECT_EQ(error.bytes, encoded(errors));
    }
  }
}

}  // namespace
}  // namespace korva::testing
