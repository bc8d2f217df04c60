#include "platform/charset.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <utility>

#include "ground/sjis.h"

namespace korva {

namespace {

constexpr const char* kCp932 = "CP932";

// The locale names under which the bytes already are CP932 (or plain
// ASCII, which CP932 holds unchanged).
constexpr std::string_view kCp932Bytes[] = {
    "CP932", "SHIFT_JIS", "SJIS", "WINDOWS-31J", "SHIFT-JIS",
    "ANSI_X3.4-1968", "ASCII", "US-ASCII", "",
};

std::string UpperCodeset(std::string_view s) {
  std::string upper(s);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

bool IsCp932Codeset(std::string_view upper_codeset) {
  for (std::string_view name : kCp932Bytes) {
    if (upper_codeset == name) return true;
  }
  return false;
}

// Bytes to step over at a character that did not convert: a lead byte
// takes its second byte along only when that one could be a second byte,
// so that a CR or LF after a stray lead byte survives.
std::size_t BadCharWidth(std::string_view s, std::size_t pos) {
  return ValidCharWidthAt(s, pos) == 2 ? 2 : 1;
}

bool IsAscii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) > 0x7F) return false;
  }
  return true;
}

}  // namespace

// One iconv conversion descriptor, closed when this goes away.
class IconvConverter {
 public:
  IconvConverter(const char* to_code, const char* from_code);
  ~IconvConverter();
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;

  // False when iconv does not know one of the two character sets.
  bool usable() const { return descriptor_ != kInvalid; }

  // Appends the conversion of `in` to `out` up to the first byte sequence
  // that is invalid, incomplete or has no form in the target set, and
  // returns how many bytes of `in` were converted (in.size() on success).
  std::size_t Convert(std::string_view in, std::string* out);

 private:
  static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);
  iconv_t descriptor_;
};

IconvConverter::IconvConverter(const char* to_code, const char* from_code)
    : descriptor_(iconv_open(to_code, from_code)) {}

IconvConverter::~IconvConverter() {
  if (usable()) iconv_close(descriptor_);
}

std::size_t IconvConverter::Convert(std::string_view in, std::string* out) {
  if (in.empty()) return 0;
  iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);  // initial state
  // iconv's interface is not const-correct; it only reads the input.
  char* in_next = const_cast<char*>(in.data());
  std::size_t in_left = in.size();
  char buffer[512];
  for (;;) {
    char* out_next = buffer;
    std::size_t out_left = sizeof buffer;
    std::size_t result = iconv(descriptor_, &in_next, &in_left, &out_next, &out_left);
    out->append(buffer, static_cast<std::size_t>(out_next - buffer));
    if (result != static_cast<std::size_t>(-1)) break;
    if (errno != E2BIG) return in.size() - in_left;
  }
  // Sets with shift states end with a return to the initial state.
  char* out_next = buffer;
  std::size_t out_left = sizeof buffer;
  iconv(descriptor_, nullptr, nullptr, &out_next, &out_left);
  out->append(buffer, static_cast<std::size_t>(out_next - buffer));
  return in.size();
}

Charset::Charset(std::string codeset) {
  const std::string upper = UpperCodeset(codeset);
  shift_jis_ = upper == "CP932" || upper == "SHIFT_JIS" || upper == "SJIS" ||
               upper == "WINDOWS-31J" || upper == "SHIFT-JIS";
  if (IsCp932Codeset(upper)) return;
  codeset_ = std::move(codeset);
  utf8_ = upper == "UTF-8" || upper == "UTF8";
}

bool Charset::Converting() const {
  if (codeset_.empty()) return false;
  if (set_up_) return to_cp932_ != nullptr;
  set_up_ = true;
  auto to_cp932 = std::make_unique<IconvConverter>(kCp932, codeset_.c_str());
  auto from_cp932 = std::make_unique<IconvConverter>(codeset_.c_str(), kCp932);
  // A set iconv cannot convert is better passed through than refused.
  if (!to_cp932->usable() || !from_cp932->usable()) return false;
  to_cp932_ = std::move(to_cp932);
  from_cp932_ = std::move(from_cp932);
  return true;
}

Charset::~Charset() = default;

bool Charset::ToCp932(std::string_view host, std::string* cp932) {
  cp932->clear();
  if (IsAscii(host) || !Converting()) {
    cp932->assign(host);
    return true;
  }
  return to_cp932_->Convert(host, cp932) == host.size();
}

bool Charset::FromCp932(std::string_view cp932, std::string* host) {
  host->clear();
  if (IsAscii(cp932) || !Converting()) {
    host->assign(cp932);
    return true;
  }
  return from_cp932_->Convert(cp932, host) == cp932.size();
}

std::string Charset::FromCp932ForDisplay(std::string_view cp932) {
  if (IsAscii(cp932) || !Converting()) return std::string(cp932);
  std::string host;
  std::size_t pos = 0;
  for (;;) {
    pos += from_cp932_->Convert(cp932.substr(pos), &host);
    if (pos >= cp932.size()) break;
    host.push_back('?');
    pos += BadCharWidth(cp932, pos);
  }
  return host;
}

std::string Charset::FoldCase(std::string_view host_name) const {
  std::string folded(host_name);
  // Both ways upper-case an ASCII name alike.
  if (IsAscii(host_name) || passes_cp932_through()) {
    UpperCaseAsciiLetters(folded);
  } else {
    for (char& c : folded) c = AsciiUpper(c);
  }
  return folded;
}

}  // namespace korva
