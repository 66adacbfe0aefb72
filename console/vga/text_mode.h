// The VGA's 80 x 25 colour text mode as it reached the monitor: cells of 9 x 16 pixels
// holding glyphs 8 pixels wide, 720 x 400 pixels in all.
#pragma once

#include <cstdint>

#include "screen.h"

namespace console::vga {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
constexpr int kCellWidth = kGlyphWidth + 1;  // the ninth column, see Rasterise
constexpr int kCellHeight = kGlyphHeight;
constexpr int kFrameWidth = kColumns * kCellWidth;
constexpr int kFrameHeight = kRows * kCellHeight;
constexpr int kFramePixels = kFrameWidth * kFrameHeight;

// The line-drawing codes whose ninth column repeats their eighth, so that their lines
// run on into the next cell.
constexpr std::uint8_t kFirstLineDrawingCode = 0xC0;
constexpr std::uint8_t kLastLineDrawingCode = 0xDF;

}  // namespace console::vga
