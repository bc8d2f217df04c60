// The message pass: copies the message file into the work file, replacing
// placeholder lines inside message bodies by signatures.
#ifndef KORVA_SIGNER_PROCESSOR_H_
#define KORVA_SIGNER_PROCESSOR_H_

#include <cstdint>

#include "config/config_block.h"
#include "lines/line_file.h"
#include "signer/process_observer.h"
#include "text/random_source.h"

namespace korva {

// Reads channel 1 to its end and writes channel 2; returns how many
// placeholder lines it replaced. `observer`, when given, hears what is read
// and decided.
std::int64_t Process(LineFiles& files, const ConfigBlock& block, RandomSource& random,
                     ProcessObserver* observer = nullptr);

}  // namespace korva

#endif  // KORVA_SIGNER_PROCESSOR_H_
