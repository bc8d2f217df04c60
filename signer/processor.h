// The message pass: copies the message file into the work file, replacing
// placeholder lines inside message bodies by signatures.
#ifndef KORVA_SIGNER_PROCESSOR_H_
#define KORVA_SIGNER_PROCESSOR_H_

#include "config/config_block.h"
#include "signer/process_observer.h"
#include "text/line_file.h"
#include "text/random_source.h"

namespace korva {

// Reads channel 1 to its end and writes channel 2. `observer`, when given,
// hears what is read and decided.
void Process(LineFiles& files, const ConfigBlock& block, RandomSource& random,
             ProcessObserver* observer = nullptr);

}  // namespace korva

#endif  // KORVA_SIGNER_PROCESSOR_H_
