// Loads the block of korva.cfg that serves one message file.
#ifndef KORVA_CONFIG_LOADER_H_
#define KORVA_CONFIG_LOADER_H_

#include <string_view>

#include "config/config_block.h"
#include "text/line_file.h"
#include "text/text_line.h"

namespace korva {

enum class LoadResult { kLoaded, kMalformed };

// Why a configuration was rejected, for the line on standard error.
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

// Reads channel 1 of `files` from its current position: skips lines up to
// the one equal to `base` ignoring case, then fills `block` from the lines
// up to the block's "END". kMalformed covers a missing block, a block or
// section cut off by the end of the file, and numbers the tables have no
// slot for. A line read where the file has no byte left still throws
// FatalError 62 from `files`.
// When `rejection` is given, a kMalformed result says there why.
LoadResult LoadConfigBlock(LineFiles& files, const TextLine& base, ConfigBlock& block,
                           Rejection* rejection = nullptr);

// The screen line shown when loading gives kMalformed (Shift-JIS).
std::string_view ConfigFailureText();

}  // namespace korva

#endif  // KORVA_CONFIG_LOADER_H_
