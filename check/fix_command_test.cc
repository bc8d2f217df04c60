/*
 * Compares the fix commands and their quoting as exact strings without running a shell, so a
 * changed option or step order fails here.
 */
#include "check/fix_command.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

TEST(FixCommandTest, ConvertsAUtf8FileInStepsOfTheirOwn) {
  // Raw strings leave the backslashes for sed; `\r*$` also takes in a CR already there, so it is
  // not doubled.
  EXPECT_EQ(Utf8FixCommand("MAIL.TXT"),
            R"(sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r*$/\r/' -e '$a\' 'MAIL.TXT' > 'MAIL.TXT.u8')"
            R"( && iconv -f UTF-8 -t CP932 'MAIL.TXT.u8' > 'MAIL.TXT.new')"
            R"( && mv -- 'MAIL.TXT.new' 'MAIL.TXT' && rm -- 'MAIL.TXT.u8')");
}

TEST(FixCommandTest, EndsTheLinesOfAShiftJisFileInCrLf) {
  // The new file stays in `sub/`, beside the one it replaces.
  EXPECT_EQ(CrLfFixCommand("sub/korva.cfg"),
            R"(sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r*$/\r/' -e '$a\' 'sub/korva.cfg')"
            R"( > 'sub/korva.cfg.new' && mv -- 'sub/korva.cfg.new' 'sub/korva.cfg')");
}

TEST(FixCommandTest, QuotesNamesForTheShell) {
  EXPECT_EQ(ShellQuoted("MAIL.TXT"), "'MAIL.TXT'");
  EXPECT_EQ(ShellQuoted("it's $HOME"), R"('it'\''s $HOME')");
  // Opening quote, `'\''` twice, closing quote.
  EXPECT_EQ(ShellQuoted("''"), R"(''\'''\''')");
  // An empty name still makes one shell argument.
  EXPECT_EQ(ShellQuoted(""), "''");
}

}  // namespace
}  // namespace korva
