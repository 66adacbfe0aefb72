/*
 * Draws in two passes: the rasteriser fills a fixed-size buffer of colour numbers for the blink
 * phase at the given time, then the scale turns those into 32-bit pixels at the size asked for.
 * The buffers are kept between calls, so one frame overwrites the last. NextChange needs neither
 * buffer and works from the screen and the clock alone.
 */
#include "page_frame.h"

#include "cursor_lines.h"
#include "rasteriser.h"

namespace console::browser {

namespace {

// WebAssembly's memory is little-endian: red, green, blue, alpha in that order.
constexpr vga::PixelFormat kRgba{0, 8, 16, 0xFF000000u};

// A shape without scan lines or a position off the screen draws no cursor, so NextChange does not
// count its blinking.
bool CursorShows(const ShownScreen& screen) {
  return vga::CursorScanLines(screen.shape).has_value() && OnScreen(screen.cursor.col, screen.cursor.row);
}

}  // namespace

PageFrame::PageFrame() : colours_(vga::kFramePixels) {}

const std::uint8_t* PageFrame::Draw(const ShownScreen& screen, vga::Nanoseconds sinceStart, int width, int height) {
  const vga::RasterInput input{screen.page, screen.cursor, screen.shape, vga::BlinkPhaseAt(sinceStart)};
  vga::Rasterise(input, vga::FrameView(colours_.data(), vga::kFramePixels));
  // The scale is rebuilt just when the size changes; the buffer and its row length below both come
  // from it, so they agree.
  if (scale_.Width() != width || scale_.Height() != height) scale_ = vga::PictureScale(width, height);
  rgba_.resize(static_cast<std::size_t>(scale_.Width()) * static_cast<std::size_t>(scale_.Height()));
  scale_.Draw(vga::ConstFrameView(colours_.data(), vga::kFramePixels), {0, 0, scale_.Width(), scale_.Height()}, kRgba,
              rgba_.data(), scale_.Width());
  return reinterpret_cast<const std::uint8_t*>(rgba_.data());
}

std::optional<vga::Nanoseconds> PageFrame::NextChange(const ShownScreen& screen, vga::Nanoseconds now) {
  return vga::NextBlinkEdge(now, CursorShows(screen), vga::PageBlinks(screen.page));
}

}  // namespace console::browser
