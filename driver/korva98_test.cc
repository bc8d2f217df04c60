#include "driver/korva98.h"

#include <gtest/gtest.h>

#include "tests/memory_host.h"
#include "text/fatal_error.h"

namespace korva {
namespace {

const std::string kConfig = "MAIL\r\nEND\r\n";
const std::string kMessages = "DW;FOO;x\r\n--\r\n/ES\r\n";

TEST(RunKorva98Test, DerivesEveryNameFromTheFileArgument) {
  MemoryHost host;
  host.arguments = "05 b:\\data\\mail.txt";
  host.Put("B:\\DATA\\korva.cfg", kConfig);
  host.Put("B:\\DATA\\MAIL.TXT", kMessages);
  EXPECT_EQ(RunKorva98(host), kExitDone) << host.shown;
  EXPECT_EQ(host.Bytes("B:\\DATA\\MAIL.TXT"), kMessages);
  EXPECT_FALSE(host.Has("B:\\DATA\\MAIL.tmp"));
}

TEST(RunKorva98Test, TheFileArgumentStartsAtTheFourthByte) {
  MemoryHost host;
  host.arguments = "5 MAIL.TXT";  // one digit: the file argument is "AIL.TXT"
  host.Put("korva.cfg", "AIL\r\nEND\r\n");
  host.Put("AIL.TXT", kMessages);
  host.Put("MAIL.TXT", "untouched");
  EXPECT_EQ(RunKorva98(host), kExitDone) << host.shown;
  EXPECT_EQ(host.Bytes("MAIL.TXT"), "untouched");
}

TEST(RunKorva98Test, KeyWaitOnlyOnAConsole) {
  for (bool interactive : {false, true}) {
    MemoryHost host;
    host.interactive = interactive;
    host.arguments = "20 MAIL.TXT";
    RunKorva98(host);  // no korva.cfg: error 53
    EXPECT_EQ(host.keys_waited, interactive ? 1 : 0);
    std::string prompt = std::string(KeyPromptText()) + "\r\n";
    bool ends_with_prompt = host.shown.size() > prompt.size() &&
                            host.shown.substr(host.shown.size() - prompt.size()) == prompt;
    EXPECT_EQ(ends_with_prompt, interactive);
  }
}

TEST(RunKorva98Test, AWriteFailureKeepsTheMessageFile) {
  MemoryHost host;
  host.arguments = "20 MAIL.TXT";
  host.Put("korva.cfg", kConfig);
  host.Put("MAIL.TXT", kMessages);
  host.write_limit = 4;
  EXPECT_EQ(RunKorva98(host), kExitFatal);
  EXPECT_NE(host.shown.find(ErrorMessage(61)), std::string::npos);
  EXPECT_EQ(host.errors, "korva98: MAIL.tmp: " + ErrorMessage(61) + "\n");
  EXPECT_EQ(host.Bytes("MAIL.TXT"), kMessages);
}

}  // namespace
}  // namespace korva
