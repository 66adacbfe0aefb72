// Keeps what the terminal was last sent (the front buffer) and turns a new page into
// the fewest bytes that bring the terminal up to date: only the changed cells, the
// cheapest cursor moves and colour changes as deltas; rows that moved sideways shifted
// on the terminal, and blank runs erased where the terminal erases in the colours set.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "console_host.h"
#include "row_painter.h"
#include "screen.h"
#include "size_notice.h"
#include "terminal_profile.h"

namespace console::ansi {

class Renderer {
 public:
  // The profile's colour scheme and glyph encoding, what a write to the last column
  // does, and whether the terminal erases with the background in force and deletes and
  // inserts characters in a row.
  explicit Renderer(const TerminalProfile& profile);

  // The bytes that turn what the terminal shows into `page`, leaving the terminal
  // cursor at `cursor` (kept on the page).
  std::string Render(const ScreenImage& page, CursorPosition cursor);
  // Forget what the terminal shows: the next Render repaints every cell.
  void Invalidate();
  // The terminal has turned out to be another (a BBS client naming itself): what it shows
  // stays known, while the colours in force and the cursor's place are forgotten, since
  // the new profile may set them in other ways.
  void ChangeProfile(const TerminalProfile& profile);
  // The terminal's size (80 x 25 until told): an erase that would reach past the page,
  // to the end of a wider row or of a larger screen, is not used.
  void FitTerminal(TerminalSize size);

 private:
  using WantedPage = std::array<WantedRow, kRows>;

  RowPainter PainterFor(TerminalSize size) const;
  std::string Paint(const WantedPage& wanted, CursorPosition cursor);
  std::string EraseScreen(const WantedPage& wanted);
  bool NothingKnown() const;
  void PaintRow(const WantedRow& wanted, int row, std::string& out);
  ShownRow Shown(int row) const;
  void Keep(const ShownRow& shown);

  ColourScheme scheme_;
  GlyphEncoding encoding_;
  LastColumn lastColumn_;
  bool repeats_;    // REP
  bool lineFeeds_;  // a line feed may move the cursor down
  bool deleteKeepsLastGlyph_;
  bool erases_;      // with the background in force (bce)
  bool editsInRow_;  // DCH, ICH and ECH
  TerminalSize terminal_{kColumns, kRows};
  RowPainter painter_;  // made again for each terminal size
  std::array<RowCells, kRows> front_{};
  std::optional<Attribute> pen_;
  Place place_;
};

}  // namespace console::ansi
