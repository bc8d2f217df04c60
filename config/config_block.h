// The settings of one block of korva.cfg, as the message pass reads them.
#ifndef KORVA_CONFIG_CONFIG_BLOCK_H_
#define KORVA_CONFIG_CONFIG_BLOCK_H_

#include <array>
#include <cstddef>
#include <vector>

#include "text/text_line.h"

namespace korva {

inline constexpr int kSignatureSlots = 3;  // lines 1 .. 3 of a signature

// Line slots 0 .. kSignatureSlots of one signature; slot 0 is never used.
using SignatureLines = std::array<TextLine, kSignatureSlots + 1>;

inline constexpr int kBoardSections = 20;  // BOARD_01 .. BOARD_20
inline constexpr int kBoardEntries = 20;   // entries 01 .. 20 of a section
inline constexpr int kLineSlots = 10;      // LINE_01 .. LINE_10
inline constexpr int kSignSections = 99;   // SIGN_01 .. SIGN_99

// Board signature sets, sections 0 .. 20 (1 .. 20 used). Names are kept in
// a list of their own so that they can be searched like any other list.
struct BoardSections {
  std::array<TextLine, kBoardSections + 1> name;
  std::array<int, kBoardSections + 1> last_entry{};
  std::array<std::array<SignatureLines, kBoardEntries + 1>, kBoardSections + 1> entries;
};

// Everything starts as "" and 0; the loader fills it, the processor only
// reads it. The loader keeps LastSign within SignCapacity() and every
// last_entry within kBoardEntries. The member names follow the
// configuration's own vocabulary.
struct ConfigBlock {
  // SignTable gets rows 0 .. sign_capacity (sign_capacity >= 0).
  explicit ConfigBlock(int sign_capacity) : SignTable(static_cast<std::size_t>(sign_capacity) + 1) {}

  int SignCapacity() const { return static_cast<int>(SignTable.size()) - 1; }

  TextLine PlaceholderLine;
  std::vector<SignatureLines> SignTable;
  BoardSections BoardTable;
  std::array<TextLine, kLineSlots + 1> LineList;
  int LastSign = 0;
  int LastBoard = 0;
  int LastLine = 0;
};

}  // namespace korva

#endif  // KORVA_CONFIG_CONFIG_BLOCK_H_
