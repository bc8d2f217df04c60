/*
 * Decides once, at construction, whether texts are translated: the locale must be accepted, the
 * character set able to show Japanese and a catalogue file found. If one of these fails,
 * translates_ stays false and Translate hands back the English text it was given.
 */
#include "platform/posix_catalogue.h"

#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <string>

#include "platform/charset.h"

namespace korva {
namespace {

constexpr const char* kDomain = "korva98";

bool HoldsCatalogue(const std::string& directory) {
  struct stat info;
  const std::string file = directory + "/ja/LC_MESSAGES/korva98.mo";
  return stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string RunningProgram() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  // readlink puts no NUL at the end, so the length it returns bounds the string.
  return std::string(path, static_cast<std::size_t>(length));
}

}  // namespace

bool CanShowJapanese(std::string_view codeset) {
  const Charset charset{std::string(codeset)};
  return charset.is_utf8() || charset.is_shift_jis();
}

std::string CatalogueDirectory(const std::string& program, const std::string& installed) {
  const std::size_t slash = program.rfind('/');
  // An empty program path, as when the link could not be read, has no slash and leaves only the
  // installed directory to try.
  if (slash != std::string::npos) {
    const std::string directory = program.substr(0, slash);
    // For "/opt/bin/korva98" these are "/opt/bin/../share/locale" and "/opt/bin/locale".
    for (const std::string& candidate : {directory + "/../share/locale", directory + "/locale"}) {
      if (HoldsCatalogue(candidate)) return candidate;
    }
  }
  return HoldsCatalogue(installed) ? installed : "";
}

PosixCatalogue::PosixCatalogue(std::string_view codeset) {
  const char* messages = std::setlocale(LC_MESSAGES, "");
  if (!messages || !CanShowJapanese(codeset)) return;
  const std::string directory = CatalogueDirectory(RunningProgram(), KORVA_LOCALEDIR);
  if (directory.empty()) return;
  bindtextdomain(kDomain, directory.c_str());
  // The system's texts are CP932; glibc's SHIFT_JIS would turn a
  // full-width tilde into "~", CP932 keeps it.
  bind_textdomain_codeset(kDomain, "CP932");
  translates_ = true;
}

std::string_view PosixCatalogue::Translate(const char* english) const {
  // The view may point at the argument's own bytes, so those must outlive it.
  return translates_ ? dgettext(kDomain, english) : english;
}

}  // namespace korva
