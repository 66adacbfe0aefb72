// The shown screen as the page's canvas takes it: the rasteriser's picture at the canvas's
// size (whole multiples are the canvas's own business: it is given 720 x 400 and shows it
// pixel for pixel; any other size is scaled here, smoothly), each pixel as red, green,
// blue and alpha, and when the blink clock next changes it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "blink_clock.h"
#include "browser_host.h"
#include "picture_scale.h"

namespace console::browser {

class PageFrame {
 public:
  PageFrame();

  // The picture at `sinceStart` on the blink clock, `width` x `height` pixels; valid until
  // the next Draw.
  const std::uint8_t* Draw(const ShownScreen& screen, vga::Nanoseconds sinceStart, int width, int height);

  // The next moment after `now` at which blinking changes the picture, if anything blinks.
  static std::optional<vga::Nanoseconds> NextChange(const ShownScreen& screen, vga::Nanoseconds now);

 private:
  std::vector<std::uint8_t> colours_;  // the rasteriser's PC colour numbers
  vga::PictureScale scale_{vga::kFrameWidth, vga::kFrameHeight};
  std::vector<std::uint32_t> rgba_;  // red in the lowest byte: RGBA in the module's memory
};

}  // namespace console::browser
