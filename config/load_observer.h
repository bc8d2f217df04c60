// What the loader reads and decides, told to a listener (korva98 --check)
// as it happens. The loader works the same with or without one; the
// listener learns line numbers from the line files it reads.
#ifndef KORVA_CONFIG_LOAD_OBSERVER_H_
#define KORVA_CONFIG_LOAD_OBSERVER_H_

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
  // Loading ends with "ＣＦＧファイルがおかしいです", for this reason.
  virtual void Rejected(const Rejection&) {}
};

}  // namespace korva

#endif  // KORVA_CONFIG_LOAD_OBSERVER_H_
