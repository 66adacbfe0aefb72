/*
 * Turns differences between screen cells and expectations into text, where an empty string means a
 * match. CompareGlyphs and the rig overload both end in the CompareCells that takes a CellSource,
 * which asks for each cell and its expectation by column and row and passes the pair to Mismatch.
 */
#include "screen_expect.h"

#include "cp437.h"

namespace rig {

namespace {

// Caps the listed cells so a wholly wrong screen stays readable; the rest are only counted.
constexpr int kMismatchesShown = 12;
// Written out here rather than taken from the host, so the tests check its colour order.
constexpr int kTerminalIndexOfPcColour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

std::string GlyphText(char32_t glyph) {
  std::string text = "'";
  console::AppendUtf8(text, glyph);
  return text + "' U+" + std::to_string(static_cast<unsigned long>(glyph));
}

// Each difference starts with a blank, so it can follow the colon after the position directly.
std::string Mismatch(const ScreenCell& got, const ExpectedCell& want) {
  std::string text;
  if (want.glyph && got.glyph != *want.glyph)
    text += " glyph " + GlyphText(got.glyph) + " not " + GlyphText(*want.glyph);
  if (want.foreground && got.foreground != *want.foreground) {
    text += " foreground " + Describe(got.foreground) + " not " + Describe(*want.foreground);
  }
  if (want.background && got.background != *want.background) {
    text += " background " + Describe(got.background) + " not " + Describe(*want.background);
  }
  if (want.blink && got.blink != *want.blink) text += got.blink ? " blinks" : " does not blink";
  if (want.bold && got.bold != *want.bold) text += got.bold ? " bold" : " not bold";
  return text;
}

}  // namespace

// pc must lie in 0 to 15, as it indexes the table: 6 gives 3 and 14 gives 11.
Colour PcPaletteColour(int pc) { return PaletteColour(kTerminalIndexOfPcColour[pc]); }

std::string CompareCells(const TerminalRig& rig, Rect area, const Expectation& expected) {
  return CompareCells([&rig](int col, int row) { return rig.Cell(col, row); }, area, expected);
}

std::string CompareCells(const CellSource& cells, Rect area, const Expectation& expected) {
  std::string report;
  int mismatches = 0;
  for (int row = area.row; row < area.row + area.rows; ++row) {
    for (int col = area.col; col < area.col + area.columns; ++col) {
      const std::string mismatch = Mismatch(cells(col, row), expected(col, row));
      if (mismatch.empty()) continue;
      if (++mismatches <= kMismatchesShown) {
        report += "(" + std::to_string(col) + ", " + std::to_string(row) + "):" + mismatch + "\n";
      }
    }
  }
  // With 30 differing cells the report has 12 lines and then this total.
  if (mismatches > kMismatchesShown) report += std::to_string(mismatches) + " cells differ in all\n";
  return report;
}

std::string CompareGlyphs(const TerminalRig& rig, int col, int row, const std::vector<std::u32string>& rows) {
  std::string report;
  for (std::size_t line = 0; line < rows.size(); ++line) {
    const int columns = static_cast<int>(rows[line].size());
    const int at = row + static_cast<int>(line);
    // Each string is its own one-row area, so rows may differ in length and an empty one compares
    // nothing.
    report += CompareCells(rig, Rect{col, at, columns, 1}, [&](int c, int) {
      return ExpectedCell{rows[line][static_cast<std::size_t>(c - col)], {}, {}, {}};
    });
  }
  return report;
}

}  // namespace rig
