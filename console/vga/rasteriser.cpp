/*
 * Turns a page of character cells into a frame of colour numbers. Rasterise overwrites the whole
 * frame cell by cell, then lays the cursor over it, so nothing of an earlier frame remains.
 * PageBlinks uses the same attribute and font lookups to tell whether the blink phase can change
 * any cell's pixels.
 */
#include "rasteriser.h"

#include <algorithm>
#include <optional>

#include "cursor_lines.h"
#include "vga_font.h"

namespace console::vga {

namespace {

constexpr int kNinthColumn = kCellWidth - 1;

bool NinthColumnRepeats(std::uint8_t code) { return code >= kFirstLineDrawingCode && code <= kLastLineDrawingCode; }

bool GlyphIsBlank(const Glyph& glyph) {
  return std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t row) { return row == 0; });
}

// Takes pixel positions from 0, while cells count from 1, so callers subtract 1 first: column 2,
// row 2 starts at x 9, y 16, index 11529.
std::uint8_t* PixelAt(FrameView frame, int x, int y) { return &frame[static_cast<std::size_t>(y * kFrameWidth + x)]; }

void DrawCell(FrameView frame, int col, int row, Cell cell, bool charactersShown) {
  const Glyph& glyph = kVgaFont[cell.character];
  const auto foreground = static_cast<std::uint8_t>(ForegroundOf(cell.attribute));
  const auto background = static_cast<std::uint8_t>(BackgroundOf(cell.attribute));
  const bool inkShown = charactersShown || !BlinksIn(cell.attribute);
  const bool repeats = NinthColumnRepeats(cell.character);
  for (int y = 0; y < kCellHeight; ++y) {
    std::uint8_t* pixel = PixelAt(frame, (col - 1) * kCellWidth, (row - 1) * kCellHeight + y);
    for (int x = 0; x < kGlyphWidth; ++x) pixel[x] = inkShown && GlyphPixel(glyph, x, y) ? foreground : background;
    // The font holds only eight columns, so the ninth takes its ink from x = 7; without it
    // horizontal lines would break between cells.
    const bool ninthInk = repeats && GlyphPixel(glyph, kGlyphWidth - 1, y);
    pixel[kNinthColumn] = inkShown && ninthInk ? foreground : background;
  }
}

void DrawCursor(const RasterInput& input, FrameView frame) {
  if (!input.blink.cursorShown || !OnScreen(input.cursor.col, input.cursor.row)) return;
  const std::optional<ScanLines> lines = CursorScanLines(input.cursorShape);
  if (!lines) return;
  // The colour comes from the cell's attribute alone, so the cursor shows even over a space or a
  // character blinked off.
  const Cell cell = CellAt(input.page, input.cursor.col, input.cursor.row);
  const auto colour = static_cast<std::uint8_t>(ForegroundOf(cell.attribute));
  for (int y = lines->first; y <= lines->last; ++y) {
    std::uint8_t* pixel = PixelAt(frame, (input.cursor.col - 1) * kCellWidth, (input.cursor.row - 1) * kCellHeight + y);
    std::fill(pixel, pixel + kCellWidth, colour);
  }
}

}  // namespace

void Rasterise(const RasterInput& input, FrameView frame) {
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kColumns; ++col)
      DrawCell(frame, col, row, CellAt(input.page, col, row), input.blink.charactersShown);
  // Must come after the cells, which would otherwise paint over the cursor.
  DrawCursor(input, frame);
}

bool PageBlinks(const ScreenImage& page) {
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kColumns; ++col) {
      const Cell cell = CellAt(page, col, row);
      // A blinking cell with a blank glyph, or with ink the colour of its background, looks the
      // same in both phases and does not count.
      if (BlinksIn(cell.attribute) && ForegroundOf(cell.attribute) != BackgroundOf(cell.attribute) &&
          !GlyphIsBlank(kVgaFont[cell.character]))
        return true;
    }
  }
  return false;
}

}  // namespace console::vga
