// The PC's 8 x 16 text font, all 256 CP437 codes: the PC font that ansilove draws with,
// kept in font/vga_font.bdf and read at build time.
#pragma once

#include <array>
#include <cstdint>

#include "text_mode.h"

namespace console::vga {

// One byte a scan line from the top; the high bit is the glyph's leftmost pixel.
using Glyph = std::array<std::uint8_t, kGlyphHeight>;

extern const std::array<Glyph, 256> kVgaFont;

constexpr bool GlyphPixel(const Glyph& glyph, int x, int y) { return (glyph[y] >> (kGlyphWidth - 1 - x)) & 1; }

}  // namespace console::vga
