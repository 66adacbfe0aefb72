/*
 * Copies the rig's screen into a Frame, or compares the two cell by cell, with colours as palette
 * indices. CaptureFrame throws on an RGB colour, which a frame cannot hold, while ShowsFrame takes
 * it as a mismatch.
 */
#include "frames.h"

#include <stdexcept>

namespace bench {

namespace {

int IndexOf(const rig::Colour& colour) {
  if (colour.kind == rig::Colour::Kind::Palette) return colour.index;
  if (colour.kind == rig::Colour::Kind::Default) return -1;
  throw std::runtime_error("the benchmark runs in palette colour, but the terminal shows " + rig::Describe(colour));
}

FrameCell CellOf(const rig::ScreenCell& cell) {
  return FrameCell{cell.glyph, IndexOf(cell.foreground), IndexOf(cell.background), cell.blink};
}

}  // namespace

Frame CaptureFrame(const rig::TerminalRig& terminal) {
  const rig::TerminalSize size = terminal.Size();
  Frame frame{size.columns, size.rows, {}};
  // The rig counts from 1; this row by row order is the one ShowsFrame walks with `at`.
  for (int row = 1; row <= size.rows; ++row) {
    for (int col = 1; col <= size.columns; ++col) frame.cells.push_back(CellOf(terminal.Cell(col, row)));
  }
  return frame;
}

bool ShowsFrame(const rig::TerminalRig& terminal, const Frame& frame) {
  std::size_t at = 0;
  for (int row = 1; row <= frame.rows; ++row) {
    for (int col = 1; col <= frame.columns; ++col) {
      const rig::ScreenCell cell = terminal.Cell(col, row);
      const FrameCell& want = frame.cells[at++];
      if (cell.glyph != want.glyph || cell.blink != want.blink) return false;
      // Tested before IndexOf, which would throw on RGB instead of letting the answer be false.
      if (cell.foreground.kind == rig::Colour::Kind::Rgb || cell.background.kind == rig::Colour::Kind::Rgb)
        return false;
      if (IndexOf(cell.foreground) != want.foreground || IndexOf(cell.background) != want.background) return false;
    }
  }
  return true;
}

}  // namespace bench
