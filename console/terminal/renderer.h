// Keeps what the terminal was last sent (the front buffer) and turns a new page into
// the fewest bytes that bring the terminal up to date: only the changed cells, the
// cheapest cursor moves and colour changes as deltas.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "console_host.h"
#include "palette.h"
#include "screen.h"

namespace console::terminal {

class Renderer {
 public:
  explicit Renderer(ColourScheme scheme);

  // The bytes that turn what the terminal shows into `page`, leaving the terminal
  // cursor at `cursor` (kept on the page).
  std::string Render(const ScreenImage& page, CursorPosition cursor);
  // Forget what the terminal shows: the next Render repaints every cell.
  void Invalidate();

 private:
  struct Place {
    int col = 0;  // 0: not known (after the last column, or before any move)
    int row = 0;  // 0: not known
  };

  void MoveTo(std::string& out, const ScreenImage& page, int col, int row);
  std::string HorizontalMove(const ScreenImage& page, int fromCol, int toCol, int row, bool sameRow) const;
  std::optional<std::string> ReprintGap(const ScreenImage& page, int fromCol, int toCol, int row) const;
  void PutCellAt(std::string& out, Cell cell, int col, int row);

  ColourScheme scheme_;
  std::array<std::optional<Cell>, kCellCount> front_{};
  std::optional<Attribute> attribute_;
  Place place_;
};

}  // namespace console::terminal
