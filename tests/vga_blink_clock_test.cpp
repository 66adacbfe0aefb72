// The VGA's blink counter: 70.09 frames a second, the cursor changing every 8 frames
// and blinking characters every 16, and the edges a host wakes up for.
#include <gtest/gtest.h>

#include "blink_clock.h"

namespace {

using console::vga::BlinkPhase;
using console::vga::BlinkPhaseAt;
using console::vga::Nanoseconds;
using console::vga::NextBlinkEdge;

constexpr double kFrameNs = 900.0 * 449.0 / 28.322e6 * 1e9;  // 14.268 ms

double Milliseconds(Nanoseconds t) { return std::chrono::duration<double, std::milli>(t).count(); }

Nanoseconds AtFrame(double frames) { return Nanoseconds(static_cast<std::int64_t>(frames * kFrameNs)); }

TEST(BlinkClock, TheCursorChangesEveryEightFramesAndTheCharactersEverySixteen) {
  EXPECT_EQ(BlinkPhaseAt(AtFrame(0)), (BlinkPhase{true, true}));
  EXPECT_EQ(BlinkPhaseAt(AtFrame(7.99)), (BlinkPhase{true, true}));
  EXPECT_EQ(BlinkPhaseAt(AtFrame(8.01)), (BlinkPhase{false, true}));
  EXPECT_EQ(BlinkPhaseAt(AtFrame(16.01)), (BlinkPhase{true, false}));
  EXPECT_EQ(BlinkPhaseAt(AtFrame(24.01)), (BlinkPhase{false, false}));
  EXPECT_EQ(BlinkPhaseAt(AtFrame(32.01)), (BlinkPhase{true, true}));
}

TEST(BlinkClock, EdgesComeAtTheVgaRates) {
  EXPECT_NEAR(Milliseconds(*NextBlinkEdge(Nanoseconds(0), true, false)), 114.14, 0.01);
  EXPECT_NEAR(Milliseconds(*NextBlinkEdge(Nanoseconds(0), true, true)), 114.14, 0.01);
  EXPECT_NEAR(Milliseconds(*NextBlinkEdge(Nanoseconds(0), false, true)), 228.29, 0.01);
  EXPECT_FALSE(NextBlinkEdge(Nanoseconds(0), false, false).has_value()) << "nothing blinks: no wake-up";
}

TEST(BlinkClock, EachEdgeIsWhereWhatBlinksChangesAndNothingChangesBefore) {
  for (const bool cursor : {true, false}) {
    // With the cursor shown, both parts of the phase stay until the edge; without it,
    // only the characters' part matters.
    const auto watched = [cursor](BlinkPhase phase) {
      return cursor ? phase : BlinkPhase{true, phase.charactersShown};
    };
    Nanoseconds now(0);
    int edges = 0;
    while (now < std::chrono::seconds(10)) {
      const Nanoseconds edge = *NextBlinkEdge(now, cursor, true);
      const BlinkPhase before = watched(BlinkPhaseAt(edge - Nanoseconds(2)));
      EXPECT_EQ(watched(BlinkPhaseAt(now)), before);
      EXPECT_NE(watched(BlinkPhaseAt(edge)), before);
      now = edge + Nanoseconds(now.count() % 7'000'000);  // wake up a little late, as hosts do
      ++edges;
    }
    EXPECT_NEAR(edges, cursor ? 87.6 : 43.8, 1.0);
  }
}

}  // namespace
