#include "end_placement.h"

#include <algorithm>
#include <iterator>

#include "colours.h"
#include "control_sequences.h"

namespace console::ansi {

namespace {

constexpr std::uint8_t kBlankCharacters[] = {0, ' ', 255};  // the codes that show as blank

bool ShowsSomething(Cell cell) {
  const bool blankGlyph =
      std::find(std::begin(kBlankCharacters), std::end(kBlankCharacters), cell.character) != std::end(kBlankCharacters);
  return !blankGlyph || BackgroundOf(cell.attribute) != kBlack;
}

}  // namespace

int LastDrawnRow(const ScreenImage& page) {
  for (int row = kRows; row >= 1; --row)
    for (int col = 1; col <= kColumns; ++col)
      if (ShowsSomething(CellAt(page, col, row))) return row;
  return 0;
}

// The scrolled-in line takes the current colours: they are the terminal's own first.
std::string MoveBelow(int lowestUsedRow, TerminalSize terminal) {
  const int below = lowestUsedRow + 1;
  if (below <= terminal.rows) return sequences::CursorPosition(1, below);
  return std::string(sequences::kResetColours) + sequences::CursorPosition(1, terminal.rows) +
         std::string(sequences::kLineFeed);
}

}  // namespace console::ansi
