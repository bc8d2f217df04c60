// The texts for people and tools follow the user's locale on POSIX,
// whether they go to a terminal or through a pipe: Japanese where the
// locale's language is Japanese and its character set can show it,
// English elsewhere; UTF-8 in a UTF-8 locale, Shift-JIS in a Shift-JIS
// one, ASCII in any other.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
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
// The environment of a process run under `locale`: this one's, without
// any locale variable, and LC_ALL set to `locale`, or, for a name holding
// '=', the variables it lists ("LC_CTYPE=C LC_MESSAGES=ja_JP.UTF-8").
std::vector<std::string> EnvironmentFor(const std::string& locale) {
  std::vector<std::string> environment;
  for (char** variable = environ; *variable; ++variable) {
    const std::string_view entry(*variable);
    const bool locale_variable = entry.starts_with("LC_") || entry.starts_with("LANG=") ||
                                 entry.starts_with("LANGUAGE=");
    if (!locale_variable) environment.emplace_back(entry);
  }
  if (locale.find('=') == std::string::npos) {
    environment.push_back("LC_ALL=" + locale);
    return environment;
  }
  std::size_t start = 0;
  while (start < locale.size()) {
    std::size_t end = locale.find(' ', start);
    if (end == std::string::npos) end = locale.size();
    environment.push_back(locale.substr(start, end - start));
    start = end + 1;
  }
  return environment;
}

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
  std::vector<std::string> environment = EnvironmentFor(locale);
  std::vector<char*> raw_environment;
  for (std::string& variable : environment) raw_environment.push_back(variable.data());
  raw_environment.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(fd == 1 ? writer : null, 1);
    dup2(fd == 2 ? writer : null, 2);
    if (chdir(dir.path().c_str()) != 0) _exit(126);

    execve(raw_argv[0], raw_argv.data(), raw_environment.data());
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

bool HaveLocale(const char* name) {
  if (LocaleAvailable(name)) return true;
  if (std::getenv("KORVA_REQUIRE_LOCALES")) {
    ADD_FAILURE() << name << " is missing (tools/setup test generates it)";
  } else {
    std::printf("skipped: the locale %s is missing (tools/setup test generates it)\n", name);
  }
  return false;
}

// UTF-8 lines in the locale's character set: UTF-8 as they are, or
// Shift-JIS (CP932).
std::string Encoded(const std::string& utf8, bool in_utf8) {
  if (in_utf8) return utf8;
  std::string sjis;
  std::size_t start = 0;
  for (std::size_t end; (end = utf8.find('\n', start)) != std::string::npos; start = end + 1) {
    sjis += Sjis(utf8.substr(start, end - start)) + "\n";
  }
  return sjis;
}

bool IsAscii(const std::string& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

TEST(PosixLocaleTest, FindingsAndErrorLinesFollowTheLocaleOnATerminalAndThroughAPipe) {
  // A finding that quotes a line and holds ～ in Japanese (CP932 0x81 0x60,
  // which SHIFT_JIS itself has not: the Shift-JIS bytes must pass as they
  // are).
  ScratchDir dir;
  dir.Put("korva.cfg", CrLf({"MAIL", "DEF_SIGN", "--", "BOARD_01", "25FOO", "x", "END",
                             "BOARD_END", "END"}));
  dir.Put("MAIL.TXT", CrLf({"DW;FOO;x", "--", "/ES"}));
  const std::string japanese = "エントリ見出し「25FOO」の番号が 0\uFF5E20 の外です";
  const std::string english = "The number of the entry header \"25FOO\" is outside 0 to 20.";
  enum class Set { kAscii, kUtf8, kShiftJis };
  const struct {
    const char* locale;  // LC_ALL, or the variables set
    const char* needs;   // the locale that must exist
    Set set;
    bool japanese;
  } locales[] = {
      {"C", "C", Set::kAscii, false},
      {"C.UTF-8", "C.UTF-8", Set::kUtf8, false},
      {"en_US.UTF-8", "en_US.UTF-8", Set::kUtf8, false},
      {"ja_JP.UTF-8", "ja_JP.UTF-8", Set::kUtf8, true},
      {"ja_JP.SJIS", "ja_JP.SJIS", Set::kShiftJis, true},
      {"LANG=ja_JP.UTF-8", "ja_JP.UTF-8", Set::kUtf8, true},
      // Japanese asked for, but a character set that cannot show it.
      {"LC_CTYPE=C LC_MESSAGES=ja_JP.UTF-8", "ja_JP.UTF-8", Set::kAscii, false},
  };
  for (const auto& l : locales) {
    SCOPED_TRACE(l.locale);
    if (!HaveLocale(l.needs)) continue;
    const std::string finding = "korva.cfg:5: " + (l.japanese ? japanese : english);
    const std::string check =
        l.japanese ? "korva.cfg:5: エラー: " + japanese + "\nエラー 1 件、警告 0 件\n"
                   : "korva.cfg:5: error: " + english + "\nErrors: 1, warnings: 0.\n";
    const std::string errors =
        "korva98: " + finding + "\n" +
        (l.japanese ? "korva98: 詳しくは korva98 --check 20 MAIL.TXT\n"
                    : "korva98: To see more: korva98 --check 20 MAIL.TXT\n");
    for (bool terminal : {true, false}) {
      SCOPED_TRACE(terminal ? "a terminal" : "a pipe");
      Sink report = RunTo(dir, l.locale, {"--check", "20", "MAIL.TXT"}, 1, terminal);
      EXPECT_EQ(report.status, 2);
      EXPECT_EQ(report.bytes, Encoded(check, l.set == Set::kUtf8));
      Sink error = RunTo(dir, l.locale, {"20", "MAIL.TXT"}, 2, terminal);
      EXPECT_EQ(error.status, 1);
      EXPECT_EQ(error.bytes, Encoded(errors, l.set == Set::kUtf8));
      if (l.set == Set::kAscii) {
        EXPECT_TRUE(IsAscii(report.bytes)) << report.bytes;
        EXPECT_TRUE(IsAscii(error.bytes)) << error.bytes;
      }
    }
  }
}

// A file name beyond ASCII is shown in the locale's characters where it
// can be, and as \xNN of its bytes in ASCII: the line stays readable, and
// ASCII where the locale is.
TEST(PosixLocaleTest, FileNamesAreShownInTheLocalesCharacters) {
  const std::string folder = "\u9001\u4FE1";  // 送信, in UTF-8 on disk
  ScratchDir dir;
  dir.MakeDir(folder);
  dir.Put(folder + "/korva.cfg", CrLf({"MAIL", "END"}));
  const std::string missing = folder + "/MAIL.TXT";
  const struct {
    const char* locale;
    std::string shown;  // the name on the line
  } cases[] = {
      {"C.UTF-8", missing},
      {"en_US.UTF-8", missing},
      {"ja_JP.UTF-8", missing},
      {"C", "\\xE9\\x80\\x81\\xE4\\xBF\\xA1/MAIL.TXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    if (!HaveLocale(c.locale)) continue;
    Sink error = RunTo(dir, c.locale, {"20", missing}, 2, false);
    EXPECT_EQ(error.status, 2);
    EXPECT_EQ(error.bytes.substr(0, ("korva98: " + c.shown + ": ").size()), "korva98: " + c.shown + ": ")
        << error.bytes;
  }
}

}  // namespace
}  // namespace korva::testing
