// A listener to a whole run: the files it reads, what the loader and the
// message pass read and decide, and how the run ends. korva98 --check is
// one; a plain run has none.
#ifndef KORVA_CHECK_RUN_OBSERVER_H_
#define KORVA_CHECK_RUN_OBSERVER_H_

#include "config/config_block.h"
#include "config/load_observer.h"
#include "lines/line_file.h"
#include "signer/process_observer.h"
#include "text/fatal_error.h"
#include "text/text_line.h"

namespace korva {

class RunObserver : public LoadObserver, public ProcessObserver {
 public:
  // The command tail the capacity and the file name are taken from.
  virtual void CommandRead(const TextLine& /*tail*/) {}
  // Channel 1 of `files` is about to read `name`: first the configuration,
  // then the message file. `shown` is its name as the user knows it (the
  // directory as typed, the file as on disk), for the texts.
  virtual void Reading(const TextLine& /*name*/, const std::string& /*shown*/,
                       const LineFiles& /*files*/) {}
  // The configuration is about to be loaded for `base` into `block`.
  virtual void Loading(const TextLine& /*base*/, const ConfigBlock& /*block*/) {}
  // The message pass has read the whole message file.
  virtual void MessagesDone() {}
  // The run stops with the fatal error report.
  virtual void Failed(const FatalError&) {}
};

}  // namespace korva

#endif  // KORVA_CHECK_RUN_OBSERVER_H_
