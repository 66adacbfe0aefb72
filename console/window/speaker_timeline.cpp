/*
 * Turns timed commands into sample positions and splits rendering at them. Add keeps the queue in
 * sample order, so Render need only look at its front, and rendered_ counts every sample produced
 * so far.
 */
#include "speaker_timeline.h"

#include <algorithm>
#include <cmath>

namespace console::window {

SpeakerTimeline::SpeakerTimeline(int sampleRate, std::int64_t leadSamples)
    : sampleRate_(sampleRate), leadSamples_(leadSamples) {}

std::int64_t SpeakerTimeline::SampleFor(Nanoseconds at) {
  // At 48000 samples a second, a command 10 ms after the anchor lands 480 samples past it.
  if (!anchor_) anchor_ = Anchor{at, rendered_ + leadSamples_};
  const double seconds = std::chrono::duration<double>(at - anchor_->time).count();
  // A command the device has already played past takes effect at once.
  return std::max<std::int64_t>(rendered_, anchor_->sample + std::llround(seconds * sampleRate_));
}

void SpeakerTimeline::Add(Nanoseconds at, std::optional<double> hz) {
  const std::int64_t sample = SampleFor(at);
  while (!pending_.empty() && pending_.back().sample > sample) pending_.pop_back();
  pending_.push_back({sample, hz});
}

void SpeakerTimeline::Render(vga::SpeakerWave& wave, std::span<float> samples) {
  while (!samples.empty()) {
    while (!pending_.empty() && pending_.front().sample <= rendered_) {
      if (pending_.front().hz)
        wave.Sound(*pending_.front().hz);
      else
        wave.Silence();
      pending_.pop_front();
    }
    std::size_t count = samples.size();
    // Stops at the next command, which lies past rendered_ after the loop above, so count is at
    // least 1.
    if (!pending_.empty()) count = std::min(count, static_cast<std::size_t>(pending_.front().sample - rendered_));
    wave.Render(samples.first(count));
    samples = samples.subspan(count);
    rendered_ += static_cast<std::int64_t>(count);
  }
  // Once idle, the next command sets a new anchor and gets the full lead again.
  if (Idle(wave)) anchor_.reset();
}

}  // namespace console::window
