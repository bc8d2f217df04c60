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

// Reads the input channel to its end and writes the output channel;
// returns how many placeholder lines it replaced. Both forms run the one
// pass: the first for a run, telling nothing; the second tells `observer`
// every line read and what the pass decides.
std::int64_t Process(LineFiles& files, const ConfigBlock& block, RandomSource& random);
std::int64_t Process(LineFiles& files, const ConfigBlock& block, RandomSource& random,
                     ProcessObserver& observer);

}  // namespace korva

#endif  // KORVA_SIGNER_PROCESSOR_H_
