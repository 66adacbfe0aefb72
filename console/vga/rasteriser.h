// The page as the VGA's colour text mode drew it, with no I/O: the page, the cursor with
// its shape and the blink phase in, 720 x 400 pixels out. The window and the browser
// draw through it, and the tests compare what they show with it.
#pragma once

#include <cstdint>
#include <span>

#include "blink_clock.h"
#include "console_host.h"
#include "cursor_shape.h"
#include "text_mode.h"

namespace console::vga {

// One byte a pixel, row by row from the top left: the PC colour number 0 to 15, to be
// looked up in kVgaPalette.
using FrameView = std::span<std::uint8_t, kFramePixels>;

struct RasterInput {
  const ScreenImage& page;
  CursorPosition cursor;
  CursorShape cursorShape;
  BlinkPhase blink;
};

// Each cell: its glyph in the foreground colour on the background colour, the ninth
// column repeating the eighth for codes 192 to 223 and background elsewhere. A blinking
// cell shows only its background while the characters are off. The cursor, in the cell's
// foreground colour across all nine columns, lights the scan lines of CursorScanLines
// while the cursor is on; a cursor off the screen is not drawn.
void Rasterise(const RasterInput& input, FrameView frame);

// Whether some cell of the page visibly blinks, so that the host must wake at the
// characters' blink edges.
bool PageBlinks(const ScreenImage& page);

}  // namespace console::vga
