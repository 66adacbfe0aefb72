// The PC speaker on the desktop's sound output through SDL's audio. The device is
// opened at the first sound and closed again once it has been quiet for a second, so a
// silent program has no audio thread waking up, and beeps in a row use one device.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <optional>

#include "speaker_timeline.h"
#include "speaker_wave.h"

namespace console::window {

class WindowSpeaker {
 public:
  WindowSpeaker();
  WindowSpeaker(const WindowSpeaker&) = delete;
  WindowSpeaker& operator=(const WindowSpeaker&) = delete;
  ~WindowSpeaker();

  // `at` is the program's steady clock.
  void Sound(Nanoseconds at, double hz);
  void Silence(Nanoseconds at);
  void Beep(Nanoseconds at);

  // The SDL event type the audio thread pushes when all has been played.
  std::uint32_t DrainedEventType() const { return drainedEvent_; }
  // The audio thread has played everything, at `now`.
  void OnDrained(Nanoseconds now);
  // When the quiet device is to close; none while it plays or is closed.
  std::optional<Nanoseconds> CloseAt() const;
  void CloseIfQuiet(Nanoseconds now);
  // At the program's end: lets what has been given play out (a tone left sounding
  // sounds on to the end of its fade-in), then closes the device.
  void Finish();

 private:
  struct Playing {
    SDL_AudioDeviceID device;
    vga::SpeakerWave wave;
    SpeakerTimeline timeline;
    bool drainedSent = false;
  };

  bool Open();
  bool Idle();
  void Add(Nanoseconds at, std::optional<double> hz);
  void Close();
  static void Fill(void* self, Uint8* stream, int length);

  std::uint32_t drainedEvent_;
  std::optional<Playing> playing_;
  std::optional<Nanoseconds> drainedAt_;
  bool unavailable_ = false;  // no audio here: the speaker stays silent
};

}  // namespace console::window
