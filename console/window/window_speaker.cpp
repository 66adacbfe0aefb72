/*
 * Queues timed tone changes on a timeline that SDL's audio thread renders into samples. The
 * program's side and that thread share the timeline and drainedSent, so outside the callback both
 * are touched only under the device lock. When the timeline runs idle the callback pushes an
 * event; OnDrained notes the time, and CloseIfQuiet closes the device once the quiet has lasted.
 */
#include "window_speaker.h"

#include <span>

namespace console::window {

namespace {

constexpr int kSampleRate = 48000;
constexpr Uint16 kBufferSamples = 512;
// The first command after silence is placed four buffers (43 ms) ahead of what has been
// rendered: beyond any buffer the device may already have asked for, and beyond what it
// renders meanwhile when the program gives the next command a few milliseconds late.
constexpr int kLeadBuffers = 4;
constexpr std::chrono::seconds kQuietBeforeClosing{1};

}  // namespace

WindowSpeaker::WindowSpeaker() : drainedEvent_(SDL_RegisterEvents(1)) {}

WindowSpeaker::~WindowSpeaker() { Close(); }

void WindowSpeaker::Sound(Nanoseconds at, double hz) { Add(at, hz); }

void WindowSpeaker::Silence(Nanoseconds at) {
  // With no device open there is nothing to silence, and opening one for it would be wasted.
  if (playing_) Add(at, std::nullopt);
}

void WindowSpeaker::Beep(Nanoseconds at) {
  Add(at, vga::kBeepHz);
  // The beep's end is queued at once with its future time, so the program need not wait for it.
  Add(at + vga::kBeepLength, std::nullopt);
}

void WindowSpeaker::Add(Nanoseconds at, std::optional<double> hz) {
  if (!playing_ && !Open()) return;
  SDL_LockAudioDevice(playing_->device);
  playing_->timeline.Add(at, hz);
  // Cleared under the same lock as the new command, so the callback reports the next idle spell
  // too.
  playing_->drainedSent = false;
  SDL_UnlockAudioDevice(playing_->device);
  // A new command calls off a pending close.
  drainedAt_.reset();
}

bool WindowSpeaker::Open() {
  // One failure is remembered, so later sounds don't try the device again.
  if (unavailable_) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    unavailable_ = true;
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = &WindowSpeaker::Fill;
  wanted.userdata = this;
  SDL_AudioSpec got{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    unavailable_ = true;
    return false;
  }
  // SDL opens the device paused, and playing_ must be filled before the unpausing below, since
  // Fill reads it. The wave and timeline use the rate SDL granted, which may differ from the one
  // asked for.
  playing_.emplace(
      Playing{device, vga::SpeakerWave(got.freq), SpeakerTimeline(got.freq, std::int64_t{kLeadBuffers} * got.samples)});
  SDL_PauseAudioDevice(device, 0);
  return true;
}

bool WindowSpeaker::Idle() {
  SDL_LockAudioDevice(playing_->device);
  const bool idle = playing_->timeline.Idle(playing_->wave);
  SDL_UnlockAudioDevice(playing_->device);
  return idle;
}

void WindowSpeaker::OnDrained(Nanoseconds now) {
  // A command may have been added after the event was pushed, so idleness is checked again.
  if (playing_ && Idle()) drainedAt_ = now;
}

std::optional<Nanoseconds> WindowSpeaker::CloseAt() const {
  if (!drainedAt_) return std::nullopt;
  return *drainedAt_ + kQuietBeforeClosing;
}

void WindowSpeaker::CloseIfQuiet(Nanoseconds now) {
  // drainedAt_ is set only while playing_ is, and Close clears both, so Idle has a device to lock
  // here.
  if (drainedAt_ && now >= *CloseAt() && Idle()) Close();
}

void WindowSpeaker::Finish() {
  constexpr Uint32 kPollMilliseconds = 5;
  while (playing_) {
    SDL_LockAudioDevice(playing_->device);
    const bool played = playing_->timeline.Played(playing_->wave);
    SDL_UnlockAudioDevice(playing_->device);
    if (played) break;
    SDL_Delay(kPollMilliseconds);
  }
  Close();
}

void WindowSpeaker::Close() {
  drainedAt_.reset();
  if (!playing_) return;
  // SDL ends the callback before this returns; only then may the state it uses go.
  SDL_CloseAudioDevice(playing_->device);
  playing_.reset();
}

// On SDL's audio thread, with the device locked.
void WindowSpeaker::Fill(void* self, Uint8* stream, int length) {
  Playing& playing = *static_cast<WindowSpeaker*>(self)->playing_;
  const std::span<float> samples(reinterpret_cast<float*>(stream), static_cast<std::size_t>(length) / sizeof(float));
  playing.timeline.Render(playing.wave, samples);
  if (playing.drainedSent || !playing.timeline.Idle(playing.wave)) return;
  playing.drainedSent = true;
  SDL_Event drained{};
  drained.type = static_cast<WindowSpeaker*>(self)->drainedEvent_;
  SDL_PushEvent(&drained);
}

}  // namespace console::window
