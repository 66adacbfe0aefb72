// The shown screen as the page's canvas takes it: the rasteriser's picture, each pixel
// as red, green, blue and alpha, and when the blink clock next changes it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "blink_clock.h"
#include "browser_host.h"

namespace console::browser {

class PageFrame {
 public:
  PageFrame();

  // The picture at `sinceStart` on the blink clock; valid until the next Draw.
  const std::uint8_t* Draw(const ShownScreen& screen, vga::Nanoseconds sinceStart);

  // The next moment after `now` at which blinking changes the picture, if anything blinks.
  static std::optional<vga::Nanoseconds> NextChange(const ShownScreen& screen, vga::Nanoseconds now);

 private:
  std::vector<std::uint8_t> colours_;  // the rasteriser's PC colour numbers
  std::vector<std::uint8_t> rgba_;
};

}  // namespace console::browser
