// Text written at the cursor as DOS wrote a program's standard output on the PC's screen
// (the BIOS's teletype output): the run-time error report shows where the program left
// the cursor, below or over its last picture.
#pragma once

#include <string_view>

#include "console_host.h"

namespace console::vga {

// Each byte's glyph in light grey on black at the cursor, which then moves right, on to
// the next row after column 80; carriage return goes to column 1, line feed one row down.
// Past the last row the page scrolls up by a row, the new row blank in light grey on black.
// A cursor off the screen starts from the nearest cell on it.
void WriteAtCursor(ScreenImage& page, CursorPosition& cursor, std::string_view bytes);

}  // namespace console::vga
