// What the message pass reads and decides, told to a listener (korva98
// --check) as it happens. A run has no listener, and its pass is built
// without these calls (signer/processor.h).
#ifndef KORVA_SIGNER_PROCESS_OBSERVER_H_
#define KORVA_SIGNER_PROCESS_OBSERVER_H_

#include <string_view>

#include "text/text_line.h"

namespace korva {

class ProcessObserver {
 public:
  virtual ~ProcessObserver() = default;

  // Every line the pass reads, before it looks at it; the view stays valid
  // until the pass reads on.
  virtual void MessageLineRead(std::string_view) {}
  // The line read last is a header whose body is signed for `dest_key`.
  virtual void BodyStarted(const TextLine& /*dest_key*/) {}
  // The line read last is the body's "/ES".
  virtual void BodyEnded() {}
};

}  // namespace korva

#endif  // KORVA_SIGNER_PROCESS_OBSERVER_H_
