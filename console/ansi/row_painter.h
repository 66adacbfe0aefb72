// One row of the terminal as far as the renderer knows it (its cells, the colours in
// force, where the cursor is), and the bytes that bring it to the page's row: the
// cheapest cursor moves, cells, erased blank runs and shifts of the row.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "screen.h"
#include "terminal_profile.h"

namespace console::ansi {

constexpr std::uint8_t kSpace = ' ';

// Codes 0 and 255 look like a space; sending a space keeps the terminal's cell plain.
constexpr Cell ShownCell(Cell cell) {
  constexpr std::uint8_t kNull = 0;
  constexpr std::uint8_t kNonBreakingBlank = 255;
  const bool blank = cell.character == kNull || cell.character == kNonBreakingBlank;
  return Cell{blank ? kSpace : cell.character, cell.attribute};
}
constexpr bool IsBlank(Cell cell) { return ShownCell(cell).character == kSpace; }

// What a cell looks like: its glyph, background and blink, and its foreground unless
// the glyph is blank; character and attribute as one number. Two cells look alike when
// their looks are equal.
using Look = std::uint16_t;
constexpr Look LookOf(Cell cell) {
  constexpr int kCharacterShift = 8;
  const Cell shown = ShownCell(cell);
  const Attribute seen = shown.character == kSpace ? shown.attribute & (kBackgroundMask | kBlinkBit) : shown.attribute;
  return static_cast<Look>((shown.character << kCharacterShift) | seen);
}
// A terminal cell shows the page's cell; an unknown cell never does.
constexpr bool LooksRight(const std::optional<Cell>& shown, Cell wanted) {
  return shown && LookOf(*shown) == LookOf(wanted);
}

struct Place {
  int col = 0;  // 0: not known (after the last column, or before any move)
  int row = 0;  // 0: not known
  // After a cell sent to the last column: terminals differ on what a move along the
  // row does from there, but one straight up or down keeps the cursor in that column.
  bool inLastColumn = false;
};

using RowCells = std::array<std::optional<Cell>, kColumns>;  // empty where not known
using WantedRow = std::array<Cell, kColumns>;                // the page's row, as ShownCell

// The looks of a row's cells; an unknown cell's is one no cell has (255 is shown as a
// space).
using RowLooks = std::array<Look, kColumns>;
constexpr Look kUnknownLook = 0xFFFF;
RowLooks LooksOf(const RowCells& cells);
RowLooks LooksOf(const WantedRow& cells);

struct ShownRow {
  int row = 1;
  RowCells cells{};
  std::optional<Attribute> pen;  // the colours in force; empty when not known
  Place place;
};

// Columns `fromCol` to 80 moved `count` columns: left by deleting characters at
// `fromCol`, right by inserting blanks there.
struct RowShift {
  enum class Direction { Left, Right };
  Direction direction = Direction::Left;
  int count = 1;
  int fromCol = 1;
};

class RowPainter {
 public:
  // Where the terminal erases with the background in force, a blank run may go out as
  // ECH (`erasesCharacters`), or as EL where the row ends at the page's edge
  // (`erasesToRowEnd`).
  // Colours go out in `scheme`, glyphs in `encoding`; `lastColumn` says where a glyph
  // written to column 80 leaves the cursor; `repeats`: a run of one glyph may go out as
  // the glyph and REP; `lineFeeds` that a line feed reaches the terminal unchanged, and so
  // may take the cursor down; `deleteKeepsLastGlyph` that DCH keeps the glyph it moves in
  // from the last column.
  RowPainter(ColourScheme scheme, GlyphEncoding encoding, LastColumn lastColumn, bool repeats, bool lineFeeds,
             bool deleteKeepsLastGlyph, bool erasesCharacters, bool erasesToRowEnd);

  // Every cell of the row that does not look right, written or erased.
  void Paint(ShownRow& shown, const WantedRow& wanted, std::string& out) const;
  // The row shifted; the cells the shift opens are not known, whatever the terminal
  // filled them with.
  void Shift(ShownRow& shown, const WantedRow& wanted, RowShift shift, std::string& out) const;
  // The cursor to `col` of the row, from wherever it is.
  void MoveTo(ShownRow& shown, const WantedRow& wanted, int col, std::string& out) const;
  void SetPen(ShownRow& shown, Attribute attribute, std::string& out) const;

 private:
  void PaintRange(ShownRow& shown, const WantedRow& wanted, int fromCol, int toCol, bool weighErases,
                  std::string& out) const;
  int PaintBlankRun(ShownRow& shown, const WantedRow& wanted, int fromCol, int toCol, std::string& out) const;
  void Erase(ShownRow& shown, const WantedRow& wanted, int fromCol, int toCol, std::string& out) const;
  void PutCell(ShownRow& shown, Cell cell, int col, std::string& out) const;
  int RepeatCell(ShownRow& shown, const WantedRow& wanted, int col, int toCol, std::string& out) const;
  bool WouldScroll(int row, int col) const;
  Place PlaceAfterGlyph(int col, int row) const;
  std::string HorizontalMove(const ShownRow& shown, const WantedRow& wanted, int toCol) const;
  std::optional<std::string> ReprintGap(const ShownRow& shown, const WantedRow& wanted, int toCol,
                                        std::size_t shorterThan) const;

  ColourScheme scheme_;
  GlyphEncoding encoding_;
  LastColumn lastColumn_;
  bool repeats_;
  bool lineFeeds_;
  bool deleteKeepsLastGlyph_;
  bool erasesCharacters_;
  bool erasesToRowEnd_;
};

}  // namespace console::ansi
