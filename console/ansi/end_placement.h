// Where the shell comes back when a program ends or stops: on a clean line below the
// last picture, so that the prompt and a run-time report never land inside it.
#pragma once

#include <string>

#include "console_host.h"
#include "screen.h"
#include "size_notice.h"

namespace console::ansi {

// The lowest row with anything to see: a glyph, or a coloured background; 0 for none.
int LastDrawnRow(const ScreenImage& page);

// Column 1 of the line below `lowestUsedRow`, in the terminal's own colours. Below the
// terminal's bottom row it scrolls once instead, so everything above stays in view
// but the top row, which goes into the scrollback.
std::string MoveBelow(int lowestUsedRow, TerminalSize terminal);

}  // namespace console::ansi
