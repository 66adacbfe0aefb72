/*
 * Turns each recorded frame back into a console page and counts the bytes the renderer gives for
 * it. PageOf does the conversion cell by cell, and DoorBytes feeds the pages in order to one
 * renderer kept for the whole call, so frames belong in the order they were shown. A frame that
 * has no exact page, by its size or by a glyph, ends the call with std::runtime_error.
 */
#include "door_path.h"

#include <stdexcept>

#include "ansi_colour_order.h"
#include "cp437.h"
#include "renderer.h"

namespace bench {

namespace {

constexpr int kDefaultForeground = 7;  // light grey, the terminal's own after a reset
constexpr int kDefaultBackground = 0;
constexpr int kCodes = 256;

// A negative index is the terminal's default and takes `unset` as it stands, already a PC colour;
// red, 1 in the palette, becomes 4.
int PcColour(int paletteIndex, int unset) {
  return paletteIndex < 0 ? unset : console::SwapPcAndAnsiColourOrder(paletteIndex);
}

// Any of the 256 glyphs, the control codes' pictures (☺, ♪, ⌂) too.
std::optional<std::uint8_t> CodeOf(char32_t glyph) {
  // The scan catches glyphs that only the reverse table knows; the lowest matching code wins.
  if (const std::optional<std::uint8_t> code = console::UnicodeToCp437(glyph)) return code;
  for (int code = 0; code < kCodes; ++code)
    if (console::Cp437ToUnicode(static_cast<std::uint8_t>(code)) == glyph) return static_cast<std::uint8_t>(code);
  return std::nullopt;
}

console::Cell PcCellOf(const FrameCell& cell) {
  const std::optional<std::uint8_t> code = CodeOf(cell.glyph);
  if (!code) throw std::runtime_error("a glyph outside code page 437 in a recorded frame");
  return console::Cell{*code, console::MakeAttribute(PcColour(cell.foreground, kDefaultForeground),
                                                     PcColour(cell.background, kDefaultBackground), cell.blink)};
}

}  // namespace

console::ScreenImage PageOf(const Frame& frame) {
  if (frame.columns != console::kColumns || frame.rows != console::kRows)
    throw std::runtime_error("the door draws 80 x 25 frames only");
  console::ScreenImage page{};
  std::size_t at = 0;
  for (int row = 1; row <= frame.rows; ++row)
    for (int col = 1; col <= frame.columns; ++col) console::PutCell(page, col, row, PcCellOf(frame.cells[at++]));
  return page;
}

std::vector<std::size_t> DoorBytes(const std::vector<Frame>& frames,
                                   const std::vector<console::CursorPosition>& cursors,
                                   const console::ansi::TerminalProfile& profile) {
  console::ansi::Renderer renderer(profile);
  std::vector<std::size_t> bytes;
  // at() throws std::out_of_range when there are fewer cursors than frames.
  for (std::size_t at = 0; at < frames.size(); ++at)
    bytes.push_back(renderer.Render(PageOf(frames[at]), cursors.at(at)).size());
  return bytes;
}

}  // namespace bench
