/*
 * Wraps a libvterm instance fed with raw bytes, and turns its cells, colours and cursor into the
 * rig's own types. Positions are 1-based outside and 0-based in libvterm, and are converted at
 * this border.
 */
#include "emulated_screen.h"

namespace rig {

namespace {

Colour ColourOf(const VTermColor& colour) {
  // The default flags come first: a default colour also carries an index or RGB value, and would
  // otherwise pass for one chosen by the program.
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return Colour{};
  if (VTERM_COLOR_IS_INDEXED(&colour)) return PaletteColour(colour.indexed.idx);
  return RgbColour(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

}  // namespace

// A cell never written reads as a space.
ScreenCell ScreenCellOf(const VTermScreenCell& cell) {
  return ScreenCell{cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]),
                    ColourOf(cell.fg),
                    ColourOf(cell.bg),
                    cell.attrs.blink != 0,
                    cell.attrs.bold != 0,
                    cell.attrs.reverse != 0};
}

EmulatedScreen::EmulatedScreen(TerminalSize size) : vterm_(vterm_new(size.rows, size.columns)) {
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_reset(screen_, 1);
}

EmulatedScreen::~EmulatedScreen() { vterm_free(vterm_); }

void EmulatedScreen::Feed(std::string_view bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

ScreenCell EmulatedScreen::Cell(int col, int row) const {
  VTermScreenCell cell{};
  // VTermPos takes the row first: column 80 of row 25 is {24, 79}.
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  return ScreenCellOf(cell);
}

CursorState EmulatedScreen::Cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return CursorState{position.col + 1, position.row + 1, true};
}

}  // namespace rig
