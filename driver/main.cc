// korva98: inserts random signatures into a file of outgoing messages.
#include "driver/korva98.h"
#include "platform/system_host.h"

int main(int argc, char** argv) {
  std::unique_ptr<korva::Host> host = korva::MakeSystemHost(argc, argv);
  return korva::RunKorva98(*host);
}
