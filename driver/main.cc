// korva98: inserts random signatures into a file of outgoing messages.
#include "driver/korva98.h"
#include "platform/posix_host.h"

int main(int argc, char** argv) {
  korva::PosixHost host(argc, argv);
  return korva::RunKorva98(host);
}
