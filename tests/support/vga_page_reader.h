// The PC page read back from the VGA's pixels, as a user sees it: each cell's glyph and
// colours matched against the PC font and palette, the blinking cells and the cursor told
// apart by pictures taken at different phases of the blink counter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "blink_clock.h"
#include "console_host.h"
#include "screen.h"

namespace testing_support {

// One 720 x 400 picture, 4 bytes a pixel (red, green, blue, alpha), and the blink phase it
// was drawn in.
struct VgaPicture {
  std::vector<std::uint8_t> rgba;
  console::vga::BlinkPhase phase;
};

struct VgaPage {
  console::ScreenImage page{};
  console::CursorPosition cursor{0, 0};  // (0, 0) when no cursor shows
  std::string unreadable;                // the cells no PC cell draws, as "(col, row) "
};

// A cell that shows one colour reads as a space on that background (a full block where the
// colour is no background). A cell whose glyph cannot be seen (its foreground is its
// background) reads the same way: the pixels do not tell.
VgaPage ReadVgaPage(const std::vector<VgaPicture>& pictures);

}  // namespace testing_support
