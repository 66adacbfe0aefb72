#include "page_frame.h"

#include "cursor_lines.h"
#include "rasteriser.h"
#include "vga_palette.h"

namespace console::browser {

namespace {

constexpr std::size_t kBytesPerPixel = 4;
constexpr std::uint8_t kOpaque = 0xFF;

bool CursorShows(const ShownScreen& screen) {
  return vga::CursorScanLines(screen.shape).has_value() && OnScreen(screen.cursor.col, screen.cursor.row);
}

}  // namespace

PageFrame::PageFrame() : colours_(vga::kFramePixels), rgba_(vga::kFramePixels * kBytesPerPixel) {}

const std::uint8_t* PageFrame::Draw(const ShownScreen& screen, vga::Nanoseconds sinceStart) {
  const vga::RasterInput input{screen.page, screen.cursor, screen.shape, vga::BlinkPhaseAt(sinceStart)};
  vga::Rasterise(input, vga::FrameView(colours_.data(), vga::kFramePixels));
  std::uint8_t* out = rgba_.data();
  for (const std::uint8_t colour : colours_) {
    const Rgb rgb = kVgaPalette[colour];
    *out++ = rgb.red;
    *out++ = rgb.green;
    *out++ = rgb.blue;
    *out++ = kOpaque;
  }
  return rgba_.data();
}

std::optional<vga::Nanoseconds> PageFrame::NextChange(const ShownScreen& screen, vga::Nanoseconds now) {
  return vga::NextBlinkEdge(now, CursorShows(screen), vga::PageBlinks(screen.page));
}

}  // namespace console::browser
