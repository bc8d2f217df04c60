// Loads the block of korva.cfg that serves one message file.
#ifndef KORVA_CONFIG_LOADER_H_
#define KORVA_CONFIG_LOADER_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "config/config_block.h"
#include "config/load_observer.h"
#include "lines/line_file.h"
#include "text/text_line.h"

namespace korva {

enum class LoadResult { kLoaded, kMalformed };

// Reads channel 1 of `files` from its current position: skips lines up to
// the one equal to `base` ignoring case, then fills `block` from the lines
// up to the block's "END". kMalformed covers a missing block, a block or
// section cut off by the end of the file, and numbers the tables have no
// slot for. A line read where the file has no byte left still throws
// FatalError 62 from `files`.
// When `rejection` is given, a kMalformed result says there why (see
// config/load_observer.h). `observer`, when given, hears what is read.
// It also hears what the loader judged of lines not taken as meant.
LoadResult LoadConfigBlock(LineFiles& files, const TextLine& base, ConfigBlock& block,
                           Rejection* rejection = nullptr, LoadObserver* observer = nullptr);

// The screen line shown when loading gives kMalformed (Shift-JIS).
std::string_view ConfigFailureText();

}  // namespace korva

#endif  // KORVA_CONFIG_LOADER_H_
