// The PC speaker as audio samples: the square wave the timer drives it with. Its phase
// carries on across calls and pitch changes, and it fades in and out over two
// milliseconds, so a tone that starts, changes or stops never clicks.
#pragma once

#include <chrono>
#include <span>

#include "pc_timer.h"

namespace console::vga {

// The BIOS's beep for character 7: timer divisor 1331 (896 Hz) for 31/64 of a second.
constexpr unsigned kBeepDivisor = 1331;
constexpr double kBeepHz = PcTimerToneHz(kBeepDivisor);
constexpr std::chrono::microseconds kBeepLength{31 * 1'000'000 / 64};

// The square wave's height, as a share of full scale: loud enough, never harsh. Every host
// that draws the wave itself sounds at this level.
constexpr float kSpeakerLevel = 0.25f;

class SpeakerWave {
 public:
  explicit SpeakerWave(int sampleRate);

  // Sounds `hz`, or changes the pitch of the tone sounding.
  void Sound(double hz);
  void Silence();

  // Fills `samples` with what the speaker plays next, each between -1 and 1.
  void Render(std::span<float> samples);

  // Silent and faded out: nothing more to play until the next Sound.
  bool Quiet() const { return target_ == 0 && gain_ == 0; }
  // Not fading in or out.
  bool Steady() const { return gain_ == target_; }

 private:
  double sampleRate_;
  double fadeStep_;
  double phase_ = 0;  // in cycles, 0 to 1
  double cycleStep_ = 0;
  double gain_ = 0;
  double target_ = 0;
};

}  // namespace console::vga
