// Where in the source a failing operation was called from.
#ifndef KORVA_TEXT_CALL_SITE_H_
#define KORVA_TEXT_CALL_SITE_H_

namespace korva {

// Used as a defaulted last parameter, `CallSite where = CallSite::current()`
// records the caller's file and line. The compiler builtins work the same in
// g++ and clang, where std::source_location is not available with every
// standard library.
class CallSite {
 public:
  static constexpr CallSite current(const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE()) {
    return CallSite(file, line);
  }

  constexpr const char* file_name() const { return file_; }
  constexpr unsigned line() const { return line_; }

 private:
  constexpr CallSite(const char* file, unsigned line) : file_(file), line_(line) {}

  const char* file_;
  unsigned line_;
};

}  // namespace korva

#endif  // KORVA_TEXT_CALL_SITE_H_
