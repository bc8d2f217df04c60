// The texts this project added to the system's own (standard-error lines,
// --check findings, --help's options), in the user's language.
//
// Each is looked up by its English text, the message id, and comes back
// in CP932 like every other text of the system: the Japanese translation
// where the user reads Japanese, the English text itself everywhere else.
// A text with holes is one whole sentence with positional holes (%1$s),
// filled by Sentence (text/sentence.h) after the lookup, so that a
// translation may put them in its own order.
#ifndef KORVA_HOST_CATALOGUE_H_
#define KORVA_HOST_CATALOGUE_H_

#include <string_view>

namespace korva {

class Catalogue {
 public:
  virtual ~Catalogue() = default;
  // `english` in the user's language, in CP932; `english` itself where
  // there is no translation. The text stays valid as long as the
  // catalogue does. `english` must end in a NUL (a string literal).
  virtual std::string_view Translate(const char* english) const { return english; }
};

// The catalogue of a host that translates nothing: English throughout.
inline const Catalogue& EnglishTexts() {
  static const Catalogue kEnglish;
  return kEnglish;
}

// Marks a message id that is looked up later (a table entry): xgettext
// collects it as it collects the texts given to Translate.
constexpr const char* N_(const char* english) { return english; }

}  // namespace korva

#endif  // KORVA_HOST_CATALOGUE_H_
