#include "tests/test_support.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "text/fatal_error.h"

namespace korva::testing {
namespace {

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(got));
  return bytes;
}

}  // namespace

bool ToolHasSanitizer() { return KORVA_TOOL_SANITIZED != 0; }

bool HaveFaketime() {
  return std::system("command -v faketime >/dev/null 2>&1") == 0;
}

ToolRun RunTool(const ToolOptions& options) {
  std::vector<std::string> argv;
  if (!options.faketime.empty()) {
    argv = {"faketime", "-f", options.faketime};
  }
  argv.push_back(KORVA_EXE);
  argv.insert(argv.end(), options.args.begin(), options.args.end());
  std::vector<char*> raw;
  for (std::string& arg : argv) raw.push_back(arg.data());
  raw.push_back(nullptr);

  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    dup2(pipe_fds[1], 1);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    setenv("LC_ALL", options.locale.c_str(), 1);
    execvp(raw[0], raw.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  ToolRun run;
  run.output = ReadAll(pipe_fds[0]);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

ToolRun RunTool(const ScratchDir& dir, std::vector<std::string> args, std::string faketime) {
  ToolOptions options;
  options.cwd = dir.path();
  options.args = std::move(args);
  options.faketime = std::move(faketime);
  return RunTool(options);
}

std::string CrLf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::string Sjis(const std::string& utf8) {
  iconv_t convert = iconv_open("CP932", "UTF-8");
  if (convert == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
  std::string in = utf8;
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

std::string BannerScreen() {
  return CrLf({"", Sjis("ＲＹ専用マルチシグネチャ作成ツール　『ＫＯＲＶＡ』　ver0.15/98"), ""});
}

std::string ReportStart(int code, const std::string& module) {
  return "\r\n" + ErrorMessage(code) + "\r\nmodule=" + module + " at address ";
}

}  // namespace korva::testing
