// The window host's pieces that need no display: where the picture goes, the speaker's
// timeline on the sample clock, and SDL's key events to PC keys.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "picture_placement.h"
#include "speaker_timeline.h"
#include "speaker_wave.h"
#include "window_keys.h"

namespace {

using console::PcKey;
using console::window::Placement;
using console::window::PlacePicture;
using console::window::Scaling;

// --- Placement ------------------------------------------------------------------------

struct PlacementCase {
  // The window's size in pixels. The expected placement is listed as left, top, width and height:
  // a 1000 by 700 window leaves 280 columns and 300 rows around the 720 by 400 picture, so it
  // starts at 140, 150.
  int width, height;
  Scaling scaling;
  Placement placement;
  const char* what;
};

// clang-format off
const PlacementCase kPlacements[] = {
    {720, 400, Scaling::WholeMultiple, {0, 0, 720, 400}, "the picture's own size"},
    {1000, 700, Scaling::WholeMultiple, {140, 150, 720, 400}, "once, centred"},
    {1440, 800, Scaling::WholeMultiple, {0, 0, 1440, 800}, "twice, exactly"},
    {1920, 1080, Scaling::WholeMultiple, {240, 140, 1440, 800}, "a 1080p screen: twice"},
    {3840, 2160, Scaling::WholeMultiple, {120, 80, 3600, 2000}, "a 4K screen: five times"},
    {1440, 799, Scaling::WholeMultiple, {360, 199, 720, 400}, "a line short of twice: once, centred"},
    {640, 400, Scaling::WholeMultiple, {0, 22, 640, 355}, "smaller than the picture: squeezed whole"},
    {1920, 1080, Scaling::FourByThree, {240, 0, 1440, 1080}, "4:3 on a 16:9 screen"},
    {1024, 768, Scaling::FourByThree, {0, 0, 1024, 768}, "4:3 on a 4:3 screen"},
    {1000, 1000, Scaling::FourByThree, {0, 125, 1000, 750}, "4:3 in a square window"},
};
// clang-format on

TEST(PicturePlacement, WholeMultiplesOrFourByThreeCentred) {
  // Leftover space is halved and rounded down, so 799 - 400 gives a top of 199. In the squeezed
  // case 400 * 640 / 720 is 355.5, cut to 355, and the 45 rows left put the top at 22.
  for (const PlacementCase& c : kPlacements)
    EXPECT_EQ(PlacePicture(c.width, c.height, c.scaling), c.placement) << c.what;
}

// The smaller of the two whole quotients decides: 3840 / 720 and 2100 / 400 both come to 5. A 600
// by 300 area holds no whole picture, yet the multiple stays at 1 and does not drop to 0.
TEST(PicturePlacement, TheWindowStartsAtTheLargestMultipleThatFits) {
  EXPECT_EQ(console::window::StartMultiple(1920, 1040), 2);
  EXPECT_EQ(console::window::StartMultiple(1024, 768), 1);
  EXPECT_EQ(console::window::StartMultiple(3840, 2100), 5);
  EXPECT_EQ(console::window::StartMultiple(600, 300), 1);
}

// --- The speaker's timeline --------------------------------------------------------------

using console::window::Nanoseconds;
using console::window::SpeakerTimeline;
using std::chrono::milliseconds;

// At this rate one millisecond is exactly 48 samples, which keeps the expected lengths below whole
// numbers.
constexpr int kRate = 48000;
// Counted in samples, about 21 ms at kRate.
constexpr std::int64_t kLead = 1024;

// Renders in buffers of `buffer` samples and gives the index of every sample that sounds.
std::vector<std::size_t> Sounding(SpeakerTimeline& timeline, console::vga::SpeakerWave& wave, std::size_t total,
                                  std::size_t buffer) {
  std::vector<float> samples(total);
  // The last buffer may be shorter: 20000 samples in buffers of 4096 end with one of 3616. Without
  // the min, subspan would reach past the vector.
  for (std::size_t at = 0; at < total; at += buffer)
    timeline.Render(wave, std::span<float>(samples).subspan(at, std::min(buffer, total - at)));
  std::vector<std::size_t> sounding;
  // A tone may pass through zero midway, so gaps in the result prove nothing; the tests use just
  // its first and last index.
  for (std::size_t i = 0; i < total; ++i)
    if (samples[i] != 0) sounding.push_back(i);
  return sounding;
}

// The tone should fill samples 1024 to 7119: 125 ms is 6000 samples and the fade adds 96. Each
// buffer size starts with a fresh timeline and wave, so nothing carries over between rounds.
TEST(SpeakerTimeline, AToneLastsExactlyAsLongAsTheProgramWaitedWhateverTheBuffers) {
  for (const std::size_t buffer : {64u, 512u, 4096u}) {
    SpeakerTimeline timeline(kRate, kLead);
    console::vga::SpeakerWave wave(kRate);
    // A first command far from zero shows that its own time does not delay the sound: it still
    // begins kLead samples in.
    const Nanoseconds start = milliseconds(5000);
    timeline.Add(start, 500.0);
    // An empty frequency ends the tone.
    timeline.Add(start + milliseconds(125), std::nullopt);
    const std::vector<std::size_t> sounding = Sounding(timeline, wave, 20000, buffer);
    // ASSERT leaves the test here, because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(sounding.empty());
    EXPECT_EQ(sounding.front(), static_cast<std::size_t>(kLead)) << "the first command lies the lead ahead";
    EXPECT_EQ(sounding.back() + 1 - sounding.front(), 125u * 48 + 96) << "125 ms and the 2 ms fade";
    EXPECT_TRUE(timeline.Idle(wave));
  }
}

// Commands can arrive with a time earlier than one already queued. The stop queued for the beep's
// end must then be dropped, or it would silence the 500 Hz tone that has no stop of its own.
TEST(SpeakerTimeline, AnotherToneBeforeABeepsEndKeepsSounding) {
  SpeakerTimeline timeline(kRate, kLead);
  console::vga::SpeakerWave wave(kRate);
  timeline.Add(milliseconds(0), console::vga::kBeepHz);
  timeline.Add(milliseconds(0) + console::vga::kBeepLength, std::nullopt);
  timeline.Add(milliseconds(100), 500.0);  // before the beep's end, which it replaces
  const std::vector<std::size_t> sounding = Sounding(timeline, wave, 48000, 512);
  EXPECT_EQ(sounding.back() + 1, static_cast<std::size_t>(48000)) << "still sounding a second later";
}

// With a lead of 0 the tone starts at sample 0. The first buffer covers 4800 samples, so the stop,
// due at sample 480, is already in the past when it is added and can act no earlier than the
// second buffer.
TEST(SpeakerTimeline, ACommandTheDeviceHasPlayedPastTakesEffectAtOnce) {
  SpeakerTimeline timeline(kRate, 0);
  console::vga::SpeakerWave wave(kRate);
  timeline.Add(milliseconds(0), 500.0);
  std::vector<float> samples(4800);
  timeline.Render(wave, samples);  // 100 ms played while the program waited only 10
  timeline.Add(milliseconds(10), std::nullopt);
  timeline.Render(wave, samples);
  // The second Render overwrote the same vector, so index 200 counts from the start of the second
  // buffer, beyond the 96 samples the fade needs.
  EXPECT_EQ(samples[200], 0.0f) << "silent 2 ms into the next buffer";
}

// --- Keys ----------------------------------------------------------------------------------

std::vector<PcKey> Keys(std::initializer_list<PcKey> keys) { return keys; }

// Everything but the type, scancode and modifiers stays zero, keysym.sym included, so these tests
// exercise the key's place and not its layout symbol.
SDL_KeyboardEvent KeyDown(SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
  SDL_KeyboardEvent event{};
  event.type = SDL_KEYDOWN;
  event.keysym.scancode = scancode;
  event.keysym.mod = mod;
  return event;
}

// Copying one byte less than the array holds keeps the final zero from the initialiser, so the
// text is terminated even when cut.
SDL_TextInputEvent Text(const char* text) {
  SDL_TextInputEvent event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text, text, sizeof event.text - 1);
  return event;
}

// A PcKey lists a character and then a key code; the character is 0 for keys that type nothing,
// such as Up with code 72.
TEST(WindowKeys, PlacesGiveTheirCodesAndTextComesAsCp437) {
  console::window::WindowKeys keys;
  EXPECT_EQ(keys.OnKeyDown(KeyDown(SDL_SCANCODE_UP)).keys, Keys({{0, 72}}));
  EXPECT_TRUE(keys.OnKeyDown(KeyDown(SDL_SCANCODE_A)).keys.empty()) << "a letter comes as text";
  EXPECT_EQ(keys.OnText(Text("a")).keys, Keys({{'a', 0}}));
  // One text event may carry several characters: C3 A9 is U+00E9, code 130 in CP437, and E2 96 91
  // is U+2591, code 176.
  EXPECT_EQ(keys.OnText(Text("\xC3\xA9\xE2\x96\x91")).keys, (std::vector<PcKey>{{130, 0}, {176, 0}})) << "é and ░";
  EXPECT_TRUE(keys.OnText(Text("\xE2\x82\xAC")).keys.empty()) << "the euro sign has no CP437 code";
  EXPECT_EQ(keys.OnKeyDown(KeyDown(SDL_SCANCODE_KP_8)).keys, Keys({{0, 72}})) << "NumLock off";
  EXPECT_TRUE(keys.OnKeyDown(KeyDown(SDL_SCANCODE_KP_8, KMOD_NUM)).keys.empty()) << "NumLock on: the 8 is text";
}

// The calls depend on each other: a key-down decides whether the text event after it counts, so
// their order matters.
TEST(WindowKeys, AltAndCtrlCombinationsDropTheTextThatFollows) {
  console::window::WindowKeys keys;
  EXPECT_EQ(keys.OnKeyDown(KeyDown(SDL_SCANCODE_S, KMOD_LALT)).keys, Keys({{0, 31}}));
  EXPECT_TRUE(keys.OnText(Text("s")).keys.empty()) << "Alt-S brings an s that is no key";
  // Ctrl with a letter gives its place in the alphabet, and S is the 19th.
  EXPECT_EQ(keys.OnKeyDown(KeyDown(SDL_SCANCODE_S, KMOD_LCTRL)).keys, Keys({{19, 0}}));
  EXPECT_TRUE(keys.OnText(Text("s")).keys.empty());
  // The result is ignored, but the call is needed: it ends the dropping of text that Ctrl-S began.
  keys.OnKeyDown(KeyDown(SDL_SCANCODE_B));
  EXPECT_EQ(keys.OnText(Text("b")).keys, Keys({{'b', 0}})) << "a plain key's text counts again";
  // AltGr arrives as right Alt together with the mode modifier, and must not be taken for an Alt
  // combination, or its text would be lost.
  keys.OnKeyDown(KeyDown(SDL_SCANCODE_Q, KMOD_RALT | KMOD_MODE));
  EXPECT_EQ(keys.OnText(Text("@")).keys, Keys({{'@', 0}})) << "AltGr types";
}

TEST(WindowKeys, CtrlBreakAndTheWindowsOwnKeys) {
  console::window::WindowKeys keys;
  EXPECT_TRUE(keys.OnKeyDown(KeyDown(SDL_SCANCODE_PAUSE, KMOD_LCTRL)).breakRequest);
  EXPECT_TRUE(keys.OnKeyDown(KeyDown(SDL_SCANCODE_SCROLLLOCK, KMOD_RCTRL)).breakRequest);
  // Without Ctrl the same key asks for no break.
  EXPECT_FALSE(keys.OnKeyDown(KeyDown(SDL_SCANCODE_PAUSE)).breakRequest);
  const auto fullScreen = keys.OnKeyDown(KeyDown(SDL_SCANCODE_RETURN, KMOD_LALT));
  EXPECT_EQ(fullScreen.command, console::window::WindowCommand::FullScreen);
  EXPECT_TRUE(fullScreen.keys.empty()) << "Alt-Enter is the window's, not the program's";
  // Adding Ctrl to Alt-Enter selects the other window command, so both modifiers have to be
  // examined together.
  EXPECT_EQ(keys.OnKeyDown(KeyDown(SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_LCTRL)).command,
            console::window::WindowCommand::Scaling);
  // Plain Enter yields its character on key-down, unlike letters, which wait for the text event.
  EXPECT_EQ(keys.OnKeyDown(KeyDown(SDL_SCANCODE_RETURN)).keys, Keys({{13, 0}}));
}

}  // namespace
