// Comparing a rectangle of the rig's screen with what a test expects, cell by cell,
// with a readable list of the cells that differ.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "terminal_rig.h"

namespace rig {

// What one cell should be; an empty field is not compared.
struct ExpectedCell {
  std::optional<char32_t> glyph;
  std::optional<Colour> foreground;
  std::optional<Colour> background;
  std::optional<bool> blink;
  std::optional<bool> bold{};
};

struct Rect {
  int col = 1;
  int row = 1;
  int columns = 1;
  int rows = 1;
};

using Expectation = std::function<ExpectedCell(int col, int row)>;
// Where the cells are read from: the rig's terminal, or an emulator of one's own.
using CellSource = std::function<ScreenCell(int col, int row)>;

// The palette colour a terminal shows for PC colour `pc` (0 to 15): terminals number
// their colours in ANSI order, where the PC's blue (1) is 4 and its red (4) is 1.
Colour PcPaletteColour(int pc);

// The cells of `area` that do not match, described; empty when all match.
std::string CompareCells(const CellSource& cells, Rect area, const Expectation& expected);
std::string CompareCells(const TerminalRig& rig, Rect area, const Expectation& expected);

// The glyphs of consecutive rows starting at (col, row).
std::string CompareGlyphs(const TerminalRig& rig, int col, int row, const std::vector<std::u32string>& rows);

}  // namespace rig
