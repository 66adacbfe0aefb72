/*
 * Writes bytes into the page as a terminal would, moving the caller's cursor along so that a later
 * call continues there.
 */
#include "teletype.h"

#include <algorithm>
#include <cstring>

#include "ascii_controls.h"
#include "colours.h"

namespace console::vga {

namespace {

void ScrollUp(ScreenImage& page) {
  // The two ranges overlap, so this has to be memmove. The last row keeps its old text until the
  // loop blanks it.
  std::memmove(page.data(), page.data() + kRowBytes, static_cast<std::size_t>(kScreenBytes - kRowBytes));
  for (int col = 1; col <= kColumns; ++col) PutCell(page, col, kRows, Cell{' ', kLightGreyOnBlack});
}

void NextRow(ScreenImage& page, CursorPosition& cursor) {
  if (cursor.row < kRows) {
    ++cursor.row;
    return;
  }
  ScrollUp(page);
}

}  // namespace

void WriteAtCursor(ScreenImage& page, CursorPosition& cursor, std::string_view bytes) {
  cursor.col = std::clamp(cursor.col, 1, kColumns);
  cursor.row = std::clamp(cursor.row, 1, kRows);
  for (const char ch : bytes) {
    const auto byte = static_cast<std::uint8_t>(ch);
    if (byte == ascii::kCarriageReturn) {
      cursor.col = 1;
    } else if (byte == ascii::kLineFeed) {
      NextRow(page, cursor);
    } else {
      PutCell(page, cursor.col, cursor.row, Cell{byte, kLightGreyOnBlack});
      // Wraps at once, not at the next character: filling column 80 of the last row scrolls the
      // page immediately.
      if (++cursor.col > kColumns) {
        cursor.col = 1;
        NextRow(page, cursor);
      }
    }
  }
}

}  // namespace console::vga
