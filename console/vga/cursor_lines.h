// Which scan lines of a 16-line cell the VGA lights for a cursor shape.
#pragma once

#include <optional>

#include "cursor_shape.h"

namespace console::vga {

// First and last scan line, 0 at the top of the cell, both lit.
struct ScanLines {
  int first = 0;
  int last = 0;
  friend bool operator==(const ScanLines&, const ScanLines&) = default;
};

// The programs set their shapes through the BIOS in the CGA's 8-line terms (bottom line 7).
// The VGA BIOS's cursor emulation moves such a shape onto the 16-line cell: a thin cursor
// ending low stays that thin at the foot of the cell (0x0607, the underline, lights lines
// 13 and 14, the VGA's own underline), a tall one reaches the bottom (0x0007 is the whole
// cell), one that ends in the top half stays as it is. Shapes with lines beyond 7 are the
// VGA's own. Empty when the hide bit is set or the start line is below the end line, where
// the VGA shows no cursor.
std::optional<ScanLines> CursorScanLines(CursorShape shape);

}  // namespace console::vga
