#include "blink_clock.h"

#include <cmath>
#include <cstdint>

namespace console::vga {

namespace {

// The mode's 28.322 MHz dot clock over 900 dots a line and 449 lines a frame.
constexpr double kDotClockHz = 28'322'000.0;
constexpr double kDotsPerFrame = 900.0 * 449.0;
constexpr double kFrameNanoseconds = kDotsPerFrame / kDotClockHz * 1e9;
constexpr std::int64_t kCursorFrames = 8;
constexpr std::int64_t kCharacterFrames = 16;

std::int64_t FrameAt(Nanoseconds t) {
  return static_cast<std::int64_t>(std::floor(static_cast<double>(t.count()) / kFrameNanoseconds));
}

bool FirstHalf(std::int64_t frame, std::int64_t framesPerPhase) { return (frame / framesPerPhase) % 2 == 0; }

// One nanosecond past the edge, so that rounding never leaves the phase unchanged there.
Nanoseconds NextEdge(Nanoseconds now, std::int64_t framesPerPhase) {
  const std::int64_t edgeFrame = (FrameAt(now) / framesPerPhase + 1) * framesPerPhase;
  return Nanoseconds(static_cast<std::int64_t>(std::ceil(static_cast<double>(edgeFrame) * kFrameNanoseconds)) + 1);
}

}  // namespace

BlinkPhase BlinkPhaseAt(Nanoseconds sinceStart) {
  const std::int64_t frame = FrameAt(sinceStart);
  return BlinkPhase{FirstHalf(frame, kCursorFrames), FirstHalf(frame, kCharacterFrames)};
}

std::optional<Nanoseconds> NextBlinkEdge(Nanoseconds now, bool cursorShown, bool charactersBlink) {
  if (cursorShown) return NextEdge(now, kCursorFrames);  // the characters' edges are among these
  if (charactersBlink) return NextEdge(now, kCharacterFrames);
  return std::nullopt;
}

}  // namespace console::vga
