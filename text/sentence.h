// Sentences with holes: a catalogue text holds "%1$s", "%2$s", ... where
// names and numbers go, so that each text reads as one whole sentence and
// a translation may put them in another order. "%%" is a percent sign.
#ifndef KORVA_TEXT_SENTENCE_H_
#define KORVA_TEXT_SENTENCE_H_

#include <initializer_list>
#include <string>
#include <string_view>

#include "host/catalogue.h"

namespace korva {

// `pattern` with each "%N$s" replaced by values[N-1]. A hole without a
// value, or anything else after a "%", stays as it stands.
std::string Sentence(std::string_view pattern, std::initializer_list<std::string_view> values);

// Two whole sentences, one after the other, as the language of `texts`
// joins them (Japanese without a blank).
std::string TwoSentences(const Catalogue& texts, std::string_view first, std::string_view second);

}  // namespace korva

#endif  // KORVA_TEXT_SENTENCE_H_
