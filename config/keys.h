// korva.cfg's grammar in one table: every key with its case rule, where it
// is read and what it closes, and the section header prefixes with their
// number ranges (the limits are ConfigBlock's). The loader reads by it, and
// judges by it what a line it did not take for a key may have meant.
#ifndef KORVA_CONFIG_KEYS_H_
#define KORVA_CONFIG_KEYS_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "config/config_block.h"
#include "ground/sjis.h"
#include "text/text_line.h"

namespace korva {

// Where the loader was when it read a line, that is what the line can be.
enum class ConfigPlace {
  kSearch,       // looking for the block name line
  kBlock,        // a block line: "END", DEF_SIGN, a section header, or ignored
  kPlaceholder,  // the line after DEF_SIGN
  kSign,         // in a SIGN_ section: a signature line or "SIGN_END"
  kEntryHeader,  // in a BOARD_ section: an entry header or "BOARD_END"
  kEntry,        // in a board entry: an entry line or "END"
  kLine,         // in a LINE_ section: a name or "LINE_END"
};

enum class SectionKind { kSign, kBoard, kLine };

enum class KeyCase { kExact, kIgnored };

struct Key {
  std::string_view name;
  KeyCase case_rule;
  ConfigPlace place;  // where it is recognised
  bool closes;        // it ends what `place` is in (DEF_SIGN ends nothing)
};

inline constexpr Key kBlockEnd{"END", KeyCase::kExact, ConfigPlace::kBlock, true};
inline constexpr Key kDefSign{"DEF_SIGN", KeyCase::kIgnored, ConfigPlace::kBlock, false};
inline constexpr Key kSignEnd{"SIGN_END", KeyCase::kExact, ConfigPlace::kSign, true};
inline constexpr Key kBoardEnd{"BOARD_END", KeyCase::kIgnored, ConfigPlace::kEntryHeader, true};
inline constexpr Key kEntryEnd{"END", KeyCase::kIgnored, ConfigPlace::kEntry, true};
inline constexpr Key kLineEnd{"LINE_END", KeyCase::kExact, ConfigPlace::kLine, true};

// Every key, block-level ones first: the order a slip is looked for.
inline constexpr const Key* kKeys[] = {&kBlockEnd, &kDefSign,  &kSignEnd,
                                       &kBoardEnd, &kEntryEnd, &kLineEnd};

// "SIGN_", "BOARD_", "LINE_" followed by two digits, 01 up to `highest`.
struct HeaderPrefix {
  SectionKind kind;
  std::string_view prefix;
  int highest;
};
inline constexpr HeaderPrefix kHeaderPrefixes[] = {
    {SectionKind::kSign, "SIGN_", kSignSections},
    {SectionKind::kBoard, "BOARD_", kBoardSections},
    {SectionKind::kLine, "LINE_", kLineSlots},
};

// Board entry numbers that have a slot: 0 (what a stray "END" header reads
// as) up to kBoardEntries.
inline constexpr int kLowestEntry = 0;

// Every key and prefix is upper-case ASCII letters and underscores, which
// the comparisons below and the judging's quick tests count on.
constexpr bool IsKeyName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || c == '_')) return false;
  }
  return true;
}
static_assert([] {
  for (const Key* key : kKeys) {
    if (!IsKeyName(key->name)) return false;
  }
  for (const HeaderPrefix& header : kHeaderPrefixes) {
    if (!IsKeyName(header.prefix)) return false;
  }
  return true;
}());

// EqualIgnoringCase(line, name) for a key's or prefix's name, byte for
// byte: a byte of a double-byte character is no letter of the name, and
// its first byte, which upper-cases to itself, already differs.
inline bool IsNameIgnoringCase(std::string_view line, std::string_view name) {
  if (line.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (AsciiUpper(line[i]) != name[i]) return false;
  }
  return true;
}

// Whether `line` is `key` by its case rule. Every line of the block is
// tested against several keys: a line of another size goes at once.
inline bool IsKey(std::string_view line, const Key& key) {
  if (line.size() != key.name.size()) return false;
  return key.case_rule == KeyCase::kExact ? line == key.name : IsNameIgnoringCase(line, key.name);
}

// The number n in from .. prefix.highest for which UpperCase(line) is
// prefix + TwoDigits(n), or 0 when there is none. "SIGN_1", "SIGN_001" and
// "SIGN_00" are no headers.
// For n in 1 .. 99 TwoDigits gives exactly "01" .. "99", so the test is on
// the digits themselves. Nothing is allocated: this runs for every line of
// the block, several times.
inline int HeaderNumber(std::string_view line, const HeaderPrefix& header, int from = 1) {
  const std::string_view prefix = header.prefix;
  if (line.size() != prefix.size() + 2) return 0;
  const char tens = line[prefix.size()];
  const char ones = line[prefix.size() + 1];
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return 0;
  if (!IsNameIgnoringCase(line.substr(0, prefix.size()), prefix)) return 0;
  const int n = (tens - '0') * 10 + (ones - '0');
  return n >= from && n <= header.highest ? n : 0;
}

// Whether `line` is a block-level key: DEF_SIGN or a section header.
bool OpensAtBlockLevel(std::string_view line);

// The number the first two bytes of an entry header read as, rounded to a
// whole number; it need not have an entry slot.
double EntryNumber(std::string_view header);

// How a line not taken for a key may still have been meant as it.
enum class Likeness {
  kNone,
  kCase,       // letters in another case
  kBlanks,     // blanks or TABs around it
  kSpelling,   // one letter wrong, missing, added or swapped
  kDigits,     // a header number not of two digits
  kRange,      // a header number beyond the prefix's range
  kFullWidth,  // full-width letters, digits or underscore
  kExtension,  // a block name written with the file's extension
};

// How `line` resembles `key` (a key's name: "END", "DEF_SIGN", ...) without
// being it; kNone when it does not, or is it.
Likeness Resemblance(std::string_view line, std::string_view key);

// A line that looks like a section header it is not: the prefix misspelt,
// another number of digits, a number beyond the range, blanks around it,
// full-width characters. `prefix` is null when it looks like none.
struct HeaderLikeness {
  const HeaderPrefix* prefix = nullptr;
  Likeness likeness = Likeness::kNone;
};
HeaderLikeness HeaderResemblance(std::string_view line);

// How a line that was not taken as the block's name line resembles `base`.
Likeness BlockNameResemblance(std::string_view line, std::string_view base);

// A key of any place, or a line that looks like a section header: stored as
// text, it was probably meant as a key where the loader did not expect one.
bool LooksLikeAnyKey(std::string_view line);

// A line stored as text where the key `closing` would have closed the
// section: Resemblance(line, closing), and when that is kNone,
// LooksLikeAnyKey(line); the line is trimmed once for both.
struct StoredLineLikeness {
  Likeness closing = Likeness::kNone;
  bool any_key = false;
};
StoredLineLikeness StoredLineResemblance(std::string_view line, std::string_view closing);

// The line without half-width, full-width blanks and TABs at either end.
std::string_view TrimBlanks(std::string_view line);

// Full-width digits, letters, blanks and underscores as their half-width forms.
std::string HalfWidth(std::string_view line);

}  // namespace korva

#endif  // KORVA_CONFIG_KEYS_H_
