#include "check/cause_candidates.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace korva {
namespace {

using Depth = CauseCandidates::Depth;

// Every candidate, as a list that forgets none would hold them.
struct Added {
  int kind;
  int file;
  int line;
  std::string text;
};

std::string FirstOf(const std::vector<Added>& all, int kind, int file, int from_line) {
  for (const Added& added : all) {
    if (added.kind == kind && added.file == file && added.line >= from_line) return added.text;
  }
  return "<none>";
}

std::string FirstOf(const CauseCandidates& candidates, int kind, int file, int from_line) {
  const CauseCandidates::Candidate* first = candidates.First(kind, file, from_line);
  return first ? first->text : "<none>";
}

// A korva.cfg of blocks, sections and entries, then a message file of
// bodies, with candidates of two kinds on most lines: asked from the file's
// start or from any open part's, the few kept answer as all of them would.
TEST(CauseCandidatesTest, TheFirstFromAnyOpenPartsStartIsKept) {
  CauseCandidates candidates;
  std::vector<Added> all;
  for (int file : {0, 1}) {
    candidates.StartFile(file);
    std::array<int, 4> starts{};  // by depth, as the parts opened
    auto open = [&](Depth depth, int line) {
      candidates.Opened(depth, line);
      for (auto at = static_cast<std::size_t>(depth); at < starts.size(); ++at) starts[at] = line;
    };
    for (int line = 1; line <= 600; ++line) {
      if (file == 0) {
        if (line % 97 == 1) open(Depth::kPart, line);           // a block
        else if (line % 23 == 2) open(Depth::kSection, line);   // a section
        else if (line % 5 == 3) open(Depth::kEntry, line);      // an entry
      } else if (line % 7 == 1) {
        open(Depth::kPart, line);  // a body
      }
      // Some lines hold none, some one of either kind, some both.
      for (int kind : {0, 1}) {
        if ((line * (kind + 3)) % 4 == 0) continue;
        std::string text = std::to_string(file) + ":" + std::to_string(line) + "/" + std::to_string(kind);
        candidates.Add(kind, file, line, text);
        all.push_back({kind, file, line, text});
      }
      for (int kind : {0, 1}) {
        for (int from : starts) {
          ASSERT_EQ(FirstOf(candidates, kind, file, from), FirstOf(all, kind, file, from))
              << "file " << file << " line " << line << " kind " << kind << " from " << from;
        }
      }
    }
  }
  // korva.cfg's first ones are still there once the message file is read.
  for (int kind : {0, 1}) EXPECT_EQ(FirstOf(candidates, kind, 0, 0), FirstOf(all, kind, 0, 0));
}

// Nothing is kept for a kind, a file or lines that hold none.
TEST(CauseCandidatesTest, NoneIsFoundWhereNoneWasAdded) {
  CauseCandidates candidates;
  candidates.StartFile(0);
  candidates.Opened(Depth::kPart, 1);
  candidates.Add(0, 0, 2, "a");
  candidates.Opened(Depth::kSection, 5);
  EXPECT_EQ(candidates.First(0, 0, 5), nullptr);  // the section has none
  EXPECT_EQ(candidates.First(1, 0, 0), nullptr);  // another kind
  EXPECT_EQ(candidates.First(0, 1, 0), nullptr);  // another file
  ASSERT_NE(candidates.First(0, 0, 1), nullptr);
  EXPECT_EQ(candidates.First(0, 0, 1)->text, "a");
}

}  // namespace
}  // namespace korva
