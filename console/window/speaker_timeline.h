// The speaker's commands on the audio device's sample clock. The program gives each
// command at a moment of its own clock; the device plays ahead of it in buffers. The
// first command after silence is placed `leadSamples` past what has been rendered, and
// each one after it keeps its distance in time from that first one, so a tone lasts
// exactly as long as the program waited between its start and its stop, whatever the
// buffers did meanwhile.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

#include "speaker_wave.h"

namespace console::window {

using Nanoseconds = std::chrono::nanoseconds;

class SpeakerTimeline {
 public:
  SpeakerTimeline(int sampleRate, std::int64_t leadSamples);

  // `hz` sounds from `at` on; empty silences. A command replaces those still pending
  // after it (a beep's end, when a new tone comes first).
  void Add(Nanoseconds at, std::optional<double> hz);

  // The next samples, each command taking effect at its sample.
  void Render(vga::SpeakerWave& wave, std::span<float> samples);

  // Nothing pending and nothing sounding: the device may close.
  bool Idle(const vga::SpeakerWave& wave) const { return pending_.empty() && wave.Quiet(); }
  // Nothing pending and no fade under way: all that was asked for has been played.
  bool Played(const vga::SpeakerWave& wave) const { return pending_.empty() && wave.Steady(); }

 private:
  struct Command {
    std::int64_t sample;
    std::optional<double> hz;
  };
  struct Anchor {
    Nanoseconds time;
    std::int64_t sample;
  };

  std::int64_t SampleFor(Nanoseconds at);

  int sampleRate_;
  std::int64_t leadSamples_;
  std::int64_t rendered_ = 0;
  std::optional<Anchor> anchor_;  // while a run of commands plays
  std::deque<Command> pending_;
};

}  // namespace console::window
