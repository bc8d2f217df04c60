// The character set of the user's locale and the conversions between it
// and CP932, the system's own text.
//
// In an ASCII or CP932 locale the bytes the operating system hands over
// already are CP932 and pass through unchanged; in any other locale they
// are converted with iconv. ASCII is the same in every locale's set and in
// CP932, so iconv is set up only when a byte above 0x7F is met: a run of
// ASCII names and redirected output never loads it.
#ifndef KORVA_PLATFORM_CHARSET_H_
#define KORVA_PLATFORM_CHARSET_H_

#include <memory>
#include <string>
#include <string_view>

namespace korva {

class IconvConverter;  // one iconv descriptor, kept in charset.cc

class Charset {
 public:
  // `codeset` as nl_langinfo(CODESET) reports it, e.g. "UTF-8" or
  // "ANSI_X3.4-1968". A set iconv does not know is treated like ASCII:
  // the bytes pass through as they are.
  explicit Charset(std::string codeset);
  ~Charset();
  Charset(const Charset&) = delete;
  Charset& operator=(const Charset&) = delete;

  // True when host bytes are CP932 as they stand (ASCII or CP932 locale),
  // so the lead-byte rule applies to them.
  bool passes_cp932_through() const { return !Converting(); }
  // True when the locale's set is UTF-8 (C.UTF-8 included).
  bool is_utf8() const { return utf8_; }
  // True when the locale's set is Shift-JIS (CP932 and its other names):
  // CP932 bytes show as they are.
  bool is_shift_jis() const { return shift_jis_; }

  // Host text to CP932; false when a character has no CP932 form or the
  // bytes are not valid in the locale's set.
  bool ToCp932(std::string_view host, std::string* cp932);
  // CP932 to host text; false when a character has no form in the
  // locale's set or the bytes are not valid CP932.
  bool FromCp932(std::string_view cp932, std::string* host);
  // CP932 to host text for display: a character that does not convert
  // becomes one '?', so that no stray bytes reach the terminal.
  std::string FromCp932ForDisplay(std::string_view cp932);

  // The name with ASCII letters upper-cased, as names are compared on a
  // case-insensitive file system. When host bytes are CP932 the second
  // byte of a double-byte character is left alone.
  std::string FoldCase(std::string_view host_name) const;

 private:
  // True when the bytes are converted, not passed through; the first call
  // sets up the conversions, which are this object's cache.
  bool Converting() const;

  std::string codeset_;  // as reported; empty when the bytes pass through as CP932
  bool utf8_ = false;
  bool shift_jis_ = false;
  mutable bool set_up_ = false;
  mutable std::unique_ptr<IconvConverter> to_cp932_;    // null when passing through
  mutable std::unique_ptr<IconvConverter> from_cp932_;  // null when passing through
};

}  // namespace korva

#endif  // KORVA_PLATFORM_CHARSET_H_
