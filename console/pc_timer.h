// The PC's timer, whose channel 2 drives the speaker: a 1193181 Hz clock divided by a
// 16-bit count, so a tone sounds at the clock over a whole divisor.
#pragma once

namespace console {

constexpr unsigned kPcTimerClockHz = 1193181;

constexpr double PcTimerToneHz(unsigned divisor) { return static_cast<double>(kPcTimerClockHz) / divisor; }

}  // namespace console
