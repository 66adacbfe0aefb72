// The speaker's square wave: its pitch counted by zero crossings over a long stretch,
// the fades that keep a start and a stop from clicking, and the phase that carries on
// across calls and pitch changes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "speaker_wave.h"

namespace {

using console::vga::SpeakerWave;

constexpr int kRate = 48000;
constexpr int kFadeSamples = 96;  // 2 ms
constexpr float kLevel = 0.25f;

std::vector<float> Render(SpeakerWave& wave, std::size_t count) {
  std::vector<float> samples(count);
  wave.Render(samples);
  return samples;
}

// Rising crossings over the time from the first to the last of them.
double MeasuredHz(const std::vector<float>& samples) {
  std::vector<std::size_t> rising;
  for (std::size_t i = 1; i < samples.size(); ++i)
    if (samples[i - 1] < 0 && samples[i] >= 0) rising.push_back(i);
  if (rising.size() < 2) return 0;
  return static_cast<double>(rising.size() - 1) * kRate / static_cast<double>(rising.back() - rising.front());
}

TEST(SpeakerWave, SoundsAtTheTimersPitchToAHundredthOfAHertz) {
  for (const unsigned hz : {500u, 19u, 896u, 10000u}) {
    const double pitch = console::PcTimerToneHz(console::kPcTimerClockHz / hz);
    SpeakerWave wave(kRate);
    wave.Sound(pitch);
    EXPECT_NEAR(MeasuredHz(Render(wave, 20 * kRate)), pitch, 0.01) << hz;
  }
  EXPECT_NEAR(console::PcTimerToneHz(console::kPcTimerClockHz / 500), 500.08, 0.005);
}

TEST(SpeakerWave, FadesInAndOutWithoutAJump) {
  SpeakerWave wave(kRate);
  wave.Sound(500);
  const std::vector<float> start = Render(wave, 2 * kFadeSamples);
  for (int i = 0; i < kFadeSamples; ++i)
    EXPECT_LE(std::abs(start[i]), kLevel * static_cast<float>(i + 1) / kFadeSamples + 1e-6f) << i;
  EXPECT_FLOAT_EQ(std::abs(start[kFadeSamples + 10]), kLevel);

  wave.Silence();
  const std::vector<float> end = Render(wave, 2 * kFadeSamples);
  for (int i = 0; i < kFadeSamples; ++i)
    EXPECT_LE(std::abs(end[i]), kLevel * static_cast<float>(kFadeSamples - i) / kFadeSamples + 1e-6f) << i;
  for (int i = kFadeSamples; i < 2 * kFadeSamples; ++i) EXPECT_EQ(end[i], 0.0f) << i;
  EXPECT_TRUE(wave.Quiet());
}

TEST(SpeakerWave, ThePhaseCarriesOnAcrossCallsAndPitchChanges) {
  SpeakerWave whole(kRate);
  whole.Sound(500);
  const std::vector<float> inOne = Render(whole, 4000);
  SpeakerWave pieces(kRate);
  pieces.Sound(500);
  std::vector<float> inPieces;
  for (std::size_t size : {1u, 7u, 480u, 1024u, 2488u}) {
    const std::vector<float> piece = Render(pieces, size);
    inPieces.insert(inPieces.end(), piece.begin(), piece.end());
  }
  EXPECT_EQ(inPieces, inOne);

  // 305 samples of 500 Hz leave the wave 0.177 of a cycle in; at 1000 Hz it turns
  // negative 16 samples later, not after a new half cycle of 24.
  SpeakerWave changing(kRate);
  changing.Sound(500);
  Render(changing, 305);
  changing.Sound(1000);
  const std::vector<float> after = Render(changing, 30);
  EXPECT_GT(after[15], 0);
  EXPECT_LT(after[16], 0);
}

TEST(SpeakerWave, TheBeepOfCharacterSevenIsTheBiosBeep) {
  EXPECT_NEAR(console::vga::kBeepHz, 896.45, 0.01);
  EXPECT_EQ(console::vga::kBeepLength.count(), 484375);
}

}  // namespace
