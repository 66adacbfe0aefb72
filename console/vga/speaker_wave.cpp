/*
 * Generates a square wave sample by sample. Sound and Silence only set the pitch and the gain to
 * aim for; Render moves the gain there and advances the phase.
 */
#include "speaker_wave.h"

#include <algorithm>
#include <cmath>

namespace console::vga {

namespace {

constexpr double kFadeSeconds = 0.002;
constexpr double kHalfCycle = 0.5;

}  // namespace

SpeakerWave::SpeakerWave(int sampleRate) : sampleRate_(sampleRate), fadeStep_(1.0 / (kFadeSeconds * sampleRate)) {}

void SpeakerWave::Sound(double hz) {
  if (Quiet()) phase_ = 0;  // a tone from silence starts at the beginning of its cycle
  cycleStep_ = hz / sampleRate_;
  target_ = 1;
}

void SpeakerWave::Silence() { target_ = 0; }

void SpeakerWave::Render(std::span<float> samples) {
  for (float& sample : samples) {
    // Clamped to land exactly on the target, which Quiet and Steady compare for equality. At 48000
    // samples a second, a full fade takes 96 steps.
    gain_ = gain_ < target_ ? std::min(target_, gain_ + fadeStep_) : std::max(target_, gain_ - fadeStep_);
    const float level = phase_ < kHalfCycle ? kSpeakerLevel : -kSpeakerLevel;
    sample = static_cast<float>(gain_) * level;
    phase_ += cycleStep_;
    phase_ -= std::floor(phase_);
  }
}

}  // namespace console::vga
