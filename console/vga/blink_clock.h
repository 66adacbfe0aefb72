// The VGA's blink counter: it counts frames, 70.09 a second in the 720 x 400 mode; the
// cursor turns on or off every 8 frames and blinking characters every 16.
#pragma once

#include <chrono>
#include <optional>

namespace console::vga {

// What the blink counter shows at a moment.
struct BlinkPhase {
  bool cursorShown = true;
  bool charactersShown = true;  // blinking characters; the others always show
  friend bool operator==(const BlinkPhase&, const BlinkPhase&) = default;
};

using Nanoseconds = std::chrono::nanoseconds;

// The phase at `sinceStart` after the counter began with both shown.
BlinkPhase BlinkPhaseAt(Nanoseconds sinceStart);

// The first moment after `now` at which what blinks on the screen turns on or off: the
// cursor's edges when a cursor is shown, else the characters' when some blink, else none,
// and then nothing needs drawing until something else changes.
std::optional<Nanoseconds> NextBlinkEdge(Nanoseconds now, bool cursorShown, bool charactersBlink);

}  // namespace console::vga
