#include "platform/dos_name.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/range_ends.h"
#include "tests/scratch_dir.h"
#include "text/fatal_error.h"
#include "text/text_line.h"

namespace korva {
namespace {

struct ParseCase {
  std::string name;
  int error;
  bool absolute;
  std::vector<std::string> components;
};

TEST(DosNameTest, ParseSplitsAtBothSeparatorsAndRefusesWhatDosWould) {
  const std::vector<ParseCase> cases = {
      {"korva.cfg", 0, false, {"korva.cfg"}},
      {"DATA/MAIL.TXT", 0, false, {"DATA", "MAIL.TXT"}},
      {"DATA\\MAIL.TXT", 0, false, {"DATA", "MAIL.TXT"}},
      {"/TMP/X/KORVA.CFG", 0, true, {"TMP", "X", "KORVA.CFG"}},
      {"\\TMP\\X/KORVA.CFG", 0, true, {"TMP", "X", "KORVA.CFG"}},
      {"DATA\\\\/MAIL.TXT\\", 0, false, {"DATA", "MAIL.TXT"}},  // doubled and trailing
      {"/", 0, true, {}},
      {"..\\.\\F", 0, false, {"..", ".", "F"}},
      // ソ (0x83 0x5C) and 表 (0x95 0x5C): the 0x5C is a second byte.
      {"\x83\x5C.TXT", 0, false, {"\x83\x5C.TXT"}},
      {"D\\\x95\x5C\\\x83\x5C", 0, false, {"D", "\x95\x5C", "\x83\x5C"}},
      {"1:MAIL", 0, false, {"1:MAIL"}},  // a digit is no drive letter
      {"MAIL:B", 0, false, {"MAIL:B"}},
      {"", err::kBadFileName, false, {}},
      {"B:\\DATA\\MAIL.TXT", err::kDeviceUnavailable, false, {}},
      {"a:mail.txt", err::kDeviceUnavailable, false, {}},
      {"C:", err::kDeviceUnavailable, false, {}},
      {"*.TXT", err::kMalformedName, false, {}},
      {"DATA\\MA?L.TXT", err::kMalformedName, false, {}},
      {std::string("MA\0IL", 5), err::kMalformedName, false, {}},
  };
  for (const ParseCase& c : cases) {
    DosName parsed;
    EXPECT_EQ(ParseDosName(c.name, &parsed), c.error) << c.name;
    if (c.error != 0) continue;
    EXPECT_EQ(parsed.absolute, c.absolute) << c.name;
    EXPECT_EQ(parsed.components, c.components) << c.name;
  }
}

TEST(DosNameTest, ParseFindsSeparatorsByTheLeadByteRule) {
  for (const auto& end : range_ends::kLeadByteEnds) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(end.byte)));
    // After a lead byte the "\\" is a second byte, not a separator.
    const std::string lead(1, end.byte);
    DosName parsed;
    EXPECT_EQ(ParseDosName("D" + lead + "\\F", &parsed), 0);
    if (end.lead) {
      EXPECT_EQ(parsed.components, std::vector<std::string>{"D" + lead + "\\F"});
    } else {
      EXPECT_EQ(parsed.components, (std::vector<std::string>{"D" + lead, "F"}));
    }
    // Nor is a "*" after a lead byte a wildcard.
    EXPECT_EQ(ParseDosName("D" + lead + "*", &parsed), end.lead ? 0 : err::kMalformedName);
  }
}

// A directory holding names that differ only in case.
class DosNameLookupTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_.Put("korva.cfg", "");
    dir_.Put("Both.dat", "");
    dir_.Put("BOTH.DAT", "");
    dir_.Put("Twin.txt", "");
    dir_.Put("tWIN.txt", "");
    dir_.MakeDir("sub/Deeper");
    dir_.Put("sub/File", "");
    dir_.Put("sub/Deeper/Mail.Txt", "");
  }

  // The name the user would type: the scratch directory upper-cased.
  std::string Typed(std::string_view relative) const { return UpperCase(dir_ / relative); }

  ScratchDir dir_;
  Charset utf8_{"UTF-8"};
};

struct LookupCase {
  std::string typed;     // under the scratch directory, upper-cased
  std::string expected;  // under the scratch directory, as on disk
  std::string directory;
};

TEST_F(DosNameLookupTest, EachComponentIsFoundIgnoringCase) {
  const std::vector<LookupCase> cases = {
      {"KORVA.CFG", "korva.cfg", ""},
      {"SUB/FILE", "sub/File", "sub"},
      {"SUB\\DEEPER\\MAIL.TXT", "sub/Deeper/Mail.Txt", "sub/Deeper"},
      {"NEW.TMP", "NEW.TMP", ""},                        // to be created as given
      {"NODIR\\MAIL.TXT", "NODIR/MAIL.TXT", "NODIR"},    // left for open to report
      {"SUB/../KORVA.CFG", "sub/../korva.cfg", "sub/.."},
  };
  for (const LookupCase& c : cases) {
    HostPath resolved;
    ASSERT_EQ(ResolveDosName(Typed(c.typed), utf8_, &resolved), 0) << c.typed;
    EXPECT_EQ(resolved.path, dir_ / c.expected) << c.typed;
    EXPECT_EQ(resolved.directory, c.directory.empty() ? dir_.path() : dir_ / c.directory)
        << c.typed;
  }
}

TEST_F(DosNameLookupTest, TwoNamesDifferingOnlyInCaseAreAmbiguous) {
  // The typed name is upper-cased on its way here, so an exact match tells
  // nothing of what was meant: ambiguous whichever spelling comes in.
  for (const char* name : {"TWIN.TXT", "Twin.txt", "tWIN.txt", "BOTH.DAT", "Both.dat"}) {
    HostPath resolved;
    EXPECT_EQ(ResolveDosName(dir_ / name, utf8_, &resolved), err::kMalformedName) << name;
  }
  HostPath resolved;
  EXPECT_EQ(ResolveDosName(Typed("TWIN.TXT/X"), utf8_, &resolved), err::kMalformedName)
      << "a directory component too";
}

TEST_F(DosNameLookupTest, NamesConvertToTheLocaleSetBeforeLookup) {
  dir_.Put("\xE3\x82\xBD.txt", "");  // ソ.txt in UTF-8
  HostPath resolved;
  ASSERT_EQ(ResolveDosName(Typed("") + "\x83\x5C.TXT", utf8_, &resolved), 0);
  EXPECT_EQ(resolved.path, dir_ / "\xE3\x82\xBD.txt");
  EXPECT_EQ(ResolveDosName(Typed("") + "\x85\x40.TXT", utf8_, &resolved), err::kMalformedName);
}

TEST_F(DosNameLookupTest, Cp932BytesOnDiskFoldWithTheLeadByteRule) {
  Charset cp932("CP932");
  dir_.Put("\x83\x61x", "");  // ヂx
  HostPath resolved;
  ASSERT_EQ(ResolveDosName(Typed("") + "\x83\x61X", cp932, &resolved), 0);
  EXPECT_EQ(resolved.path, dir_ / "\x83\x61x");
  // ア (0x83 0x41) is another character, not an upper-case ヂ.
  ASSERT_EQ(ResolveDosName(Typed("") + "\x83\x41X", cp932, &resolved), 0);
  EXPECT_EQ(resolved.path, dir_ / "\x83\x41X");
}

TEST_F(DosNameLookupTest, RelativeNamesStartAtTheCurrentDirectory) {
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  HostPath resolved;
  const int error = ResolveDosName("SUB\\FILE", utf8_, &resolved);
  const std::string absolute = AbsolutePath("./sub//File");
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(resolved.path, "sub/File");
  EXPECT_EQ(resolved.directory, "sub");
  EXPECT_EQ(absolute, dir_ / "sub/File");
}

TEST(DosNameTest, AbsolutePathDropsEmptyAndDotComponents) {
  EXPECT_EQ(AbsolutePath("/tmp/./x//y/"), "/tmp/x/y");
  EXPECT_EQ(AbsolutePath("/tmp/../x"), "/tmp/../x");
  EXPECT_EQ(AbsolutePath("/"), "/");
  EXPECT_EQ(AbsolutePath("//."), "/");
}

}  // namespace
}  // namespace korva
