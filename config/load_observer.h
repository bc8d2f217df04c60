// What the loader reads and decides, told to a listener (korva98 --check)
// as it happens. The loader works the same with or without one; the
// listener learns line numbers from the line files it reads.
#ifndef KORVA_CONFIG_LOAD_OBSERVER_H_
#define KORVA_CONFIG_LOAD_OBSERVER_H_

#include <string_view>

#include "config/keys.h"
#include "text/text_line.h"

namespace korva {

// Why a configuration was rejected.
struct Rejection {
  enum class Kind {
    kNone,
    kNoBlock,             // no block name line equals base
    kBlockCutOff,         // the block runs into the end of the file
    kSectionCutOff,       // a SIGN_, LINE_ section does
    kEntryCutOff,         // a board entry does
    kSignBeyondCapacity,  // SIGN_nn above the capacity given
    kEntryNumberOutOfRange,
  };
  Kind kind = Kind::kNone;
  int line_number = 0;  // of `line`, counted from 1
  TextLine line;        // the block name, section or entry header line as written
};

// A line the loader read but did not take as it was probably meant, or
// took as text where a key was probably meant. The loader judges these by
// its grammar (config/keys.h) as it reads; --check and a run's warnings
// both listen.
struct Slip {
  enum class Kind {
    kNotKey,             // like `key` (by `likeness`), not taken for it
    kKeyAsText,          // a key or header stored as text before `key` closed it
    kNotHeader,          // a block line like a header of `header`, not one
    kEndAfterThreeLines, // an entry's "END" after its third line, read as an entry header
    kEndAsEntryHeader,   // "END" where an entry header or "BOARD_END" is read
    kFourthSignLine,     // a line after a signature's third, ignored
    kNotBlockName,       // a block name line like base (by `likeness`), not taken
  };
  Kind kind;
  ConfigPlace place;  // where the line was read
  int line_number = 0;
  TextLine line;
  std::string_view key;  // the key meant, or the one that closes the section
  const HeaderPrefix* header = nullptr;
  Likeness likeness = Likeness::kNone;
};

class LoadObserver {
 public:
  virtual ~LoadObserver() = default;

  // Every line the loader reads, before it looks at it.
  virtual void ConfigLineRead(ConfigPlace, const TextLine&) {}
  // The line read last is the block name line.
  virtual void BlockFound() {}
  // The line read last, in `place`, ends it: the block's "END", "SIGN_END",
  // "BOARD_END" (place kEntryHeader), an entry's "END" or "LINE_END".
  virtual void KeyEnded(ConfigPlace) {}
  // The line read last is a DEF_SIGN line.
  virtual void DefSignFound() {}
  // The current line opens section `number` (it may also be the line that
  // ended the section before it).
  virtual void SectionOpened(SectionKind, int /*number*/) {}
  // The line read last is the entry header of `entry`.
  virtual void EntryOpened(int /*section*/, int /*entry*/) {}
  // A SIGN_ section was ended by its third line, not by "SIGN_END".
  virtual void SignSectionFull() {}
  // A line the loader judged: see Slip.
  virtual void Slipped(const Slip&) {}
  // While looking for the block: the line read last before the one read
  // now names some block (it is followed by a block-level key and is none
  // itself). Told once per block, at its first key line.
  virtual void OtherBlockFound(int /*line_number*/, const TextLine& /*name*/) {}
  // Loading ends with "ＣＦＧファイルがおかしいです", for this reason.
  virtual void Rejected(const Rejection&) {}
};

}  // namespace korva

#endif  // KORVA_CONFIG_LOAD_OBSERVER_H_
