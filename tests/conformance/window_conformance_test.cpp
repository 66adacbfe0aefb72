// The conformance suite on the window host: conformance_program runs with --window on a
// private X server (tests/support/x_session), in a directory of its own. Keys go in as
// real X key events. The screen is read back from the window's pixels at the phases of
// the blink counter, which runs on the machine's steady clock as the VGA's ran from
// power-on, so the driver knows each picture's phase from the time it was taken. The
// speaker is read from the samples SDL's disk audio driver writes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "blink_clock.h"
#include "disk_audio.h"
#include "host_conformance.h"
#include "pc_timer.h"
#include "scratch_directory.h"
#include "text_mode.h"
#include "vga_page_reader.h"
#include "x_session.h"

namespace conformance {

namespace {

namespace fs = std::filesystem;
using console::KeyName;
using console::vga::Nanoseconds;
using testing_support::RgbPicture;
using testing_support::VgaPicture;
using Clock = std::chrono::steady_clock;

constexpr auto kTimeout = std::chrono::seconds(10);
constexpr auto kPollEvery = std::chrono::milliseconds(20);
constexpr const char* kEndedTitle = "has ended";
constexpr std::size_t kPhases = 4;
// A phase's picture is sure once taken this long into the phase (the window draws the
// edge's picture within a few milliseconds, a sanitizer build on a busy machine within
// tens); the cursor's phases last 114 ms.
constexpr auto kSettle = std::chrono::milliseconds(80);
constexpr auto kCursorPhase = std::chrono::nanoseconds(114'140'000);
constexpr auto kPhasesLimit = std::chrono::seconds(3);

constexpr double kSampleRate = 48000;  // what the window host asks SDL for
constexpr double kTimerClockHz = console::kPcTimerClockHz;
constexpr std::size_t kSilentSamples = 48;  // a millisecond of zeros ends a sound
constexpr auto kAudioSettle = std::chrono::milliseconds(60);

// clang-format off
const std::map<KeyName, std::string_view> kKeysyms = {
    {KeyName::Up, "Up"}, {KeyName::Down, "Down"}, {KeyName::Right, "Right"}, {KeyName::Left, "Left"},
    {KeyName::Home, "Home"}, {KeyName::End, "End"}, {KeyName::PageUp, "Prior"}, {KeyName::PageDown, "Next"},
    {KeyName::Insert, "Insert"}, {KeyName::Delete, "Delete"}, {KeyName::F1, "F1"}, {KeyName::F2, "F2"},
    {KeyName::F3, "F3"}, {KeyName::F4, "F4"}, {KeyName::F5, "F5"}, {KeyName::F6, "F6"}, {KeyName::F7, "F7"},
    {KeyName::F8, "F8"}, {KeyName::F9, "F9"}, {KeyName::F10, "F10"}, {KeyName::F11, "F11"}, {KeyName::F12, "F12"},
    {KeyName::Tab, "Tab"}, {KeyName::Enter, "Return"}, {KeyName::Backspace, "BackSpace"}, {KeyName::Escape, "Escape"},
};
// clang-format on

std::vector<std::string_view> HeldFor(console::Modifiers modifiers) {
  std::vector<std::string_view> held;
  if (modifiers & console::kShift) held.push_back("Shift_L");
  if (modifiers & console::kCtrl) held.push_back("Control_L");
  if (modifiers & console::kAlt) held.push_back("Alt_L");
  return held;
}

VgaPicture AsVgaPicture(const RgbPicture& window, console::vga::BlinkPhase phase) {
  VgaPicture picture{std::vector<std::uint8_t>(static_cast<std::size_t>(window.width * window.height) * 4), phase};
  for (std::size_t pixel = 0; pixel < static_cast<std::size_t>(window.width * window.height); ++pixel) {
    for (std::size_t channel = 0; channel < 3; ++channel)
      picture.rgba[pixel * 4 + channel] = window.rgb[pixel * 3 + channel];
    picture.rgba[pixel * 4 + 3] = 0xFF;
  }
  return picture;
}

// The pitch of a run of rising edges, by least squares over their sample positions, read
// as the PC timer pitch nearest to it: tones of 30 ms cannot tell pitches a fraction of a
// hertz apart, and the timer makes nothing between its divisors.
double PitchOf(const std::vector<std::size_t>& edges) {
  const double count = static_cast<double>(edges.size());
  double meanIndex = (count - 1) / 2;
  double meanPosition = 0;
  for (std::size_t edge : edges) meanPosition += static_cast<double>(edge) / count;
  double covariance = 0;
  double variance = 0;
  for (std::size_t at = 0; at < edges.size(); ++at) {
    covariance += (static_cast<double>(at) - meanIndex) * (static_cast<double>(edges[at]) - meanPosition);
    variance += (static_cast<double>(at) - meanIndex) * (static_cast<double>(at) - meanIndex);
  }
  const double measured = kSampleRate * variance / covariance;
  return kTimerClockHz / std::round(kTimerClockHz / measured);
}

// Each sound of the samples, its pitch changes and its end: a run of rising edges a
// steady distance apart is one pitch; a millisecond of zeros is silence.
std::vector<double> SoundsIn(const std::vector<float>& samples) {
  constexpr double kSamePeriod = 2.0;
  std::vector<double> sounds;
  std::vector<std::size_t> edges;
  std::size_t zeros = 0;
  const auto endPitch = [&] {
    if (edges.size() > 2) sounds.push_back(PitchOf(edges));
    edges.clear();
  };
  for (std::size_t i = 1; i < samples.size(); ++i) {
    zeros = samples[i] == 0 ? zeros + 1 : 0;
    if (zeros == kSilentSamples && !edges.empty()) {
      endPitch();
      sounds.push_back(0);
    }
    if (!(samples[i - 1] < 0 && samples[i] > 0)) continue;
    if (edges.size() >= 2) {
      const double last = static_cast<double>(edges.back() - edges[edges.size() - 2]);
      if (std::abs(static_cast<double>(i - edges.back()) - last) > kSamePeriod) {
        const std::size_t since = edges.back();
        endPitch();
        edges.push_back(since);
      }
    }
    edges.push_back(i);
  }
  return sounds;
}

class WindowDriver : public HostDriver {
 public:
  WindowDriver() : folder_(scratch_.path() / "program") { fs::create_directories(folder_); }

  void PlaceFile(const std::string& name, const std::string& bytes) override {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }

  void Start(std::string_view scenario) override {
    EXPECT_TRUE(session_.Ready()) << "Xvfb did not start";
    program_ = std::make_unique<testing_support::WindowProgram>(
        session_, testing_support::Launch{{CONFORMANCE_PROGRAM_BINARY, std::string(scenario), "--window"},
                                          folder_.string(),
                                          {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + Audio().string()},
                                          (scratch_.path() / "standard_output").string()});
    EXPECT_TRUE(program_->AwaitWindow()) << "no window";
  }

  void Press(const Key& key) override {
    if (key.name)
      program_->Press(kKeysyms.at(*key.name), HeldFor(key.modifiers));
    else
      program_->PressCharacter(static_cast<char>(key.character), HeldFor(key.modifiers));
  }
  void RequestBreak() override { program_->Press("Pause", {"Control_L"}); }

  bool WaitUntil(const std::function<bool()>& condition) override {
    const auto deadline = Clock::now() + kTimeout;
    while (!condition()) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(kPollEvery);
    }
    return true;
  }

  // The end is when the window says so; then its last picture is kept, a key closes it,
  // and the exit status and standard output are taken.
  bool WaitForEnd() override {
    if (ending_) return true;
    if (!program_->AwaitTitle(kEndedTitle)) return false;
    last_ = ReadWindow();
    program_->Press("space");
    const std::optional<int> status = program_->AwaitExit();
    if (!status) return false;
    ending_ = Ending{*status, program_->StandardOutput()};
    return true;
  }

  ShownScreen Shown() override { return last_ ? *last_ : ReadWindow(); }

  SpeakerLog Speaker() override {
    // The device plays a little ahead of the program and writes as it plays.
    std::this_thread::sleep_for(kAudioSettle);
    return SpeakerLog{false, SoundsIn(testing_support::ReadDiskAudio(Audio().string()))};
  }

  std::map<std::string, std::string> Files() override {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[entry.path().filename().string()] = std::string{std::istreambuf_iterator<char>(in), {}};
    }
    return files;
  }

  bool DrawsStandardOutput() const override { return true; }
  std::optional<Ending> Ended() override { return ending_; }

 private:
  fs::path Audio() const { return scratch_.path() / "speaker.raw"; }

  // A picture of each of the four phases of the blink counter, the latest taken inside
  // its phase: the longer the window has had to draw the phase's picture, the surer it
  // shows it, also on a busy machine.
  ShownScreen ReadWindow() {
    struct Taken {
      Nanoseconds intoPhase;
      VgaPicture picture;
    };
    std::map<std::pair<bool, bool>, Taken> pictures;
    const auto settled = [&] {
      return pictures.size() == kPhases && std::all_of(pictures.begin(), pictures.end(), [](const auto& taken) {
               return taken.second.intoPhase >= kSettle;
             });
    };
    const auto limit = Clock::now() + kPhasesLimit;
    while (!settled() && Clock::now() < limit) {
      const Nanoseconds before = Clock::now().time_since_epoch();
      const console::vga::BlinkPhase phase = console::vga::BlinkPhaseAt(before);
      const Nanoseconds intoPhase = IntoPhase(before);
      const RgbPicture window = program_->Capture();
      const bool samePhase = console::vga::BlinkPhaseAt(Clock::now().time_since_epoch()) == phase;
      const auto key = std::pair{phase.cursorShown, phase.charactersShown};
      const auto earlier = pictures.find(key);
      if (samePhase && window.width == console::vga::kFrameWidth && window.height == console::vga::kFrameHeight &&
          (earlier == pictures.end() || earlier->second.intoPhase < intoPhase))
        pictures.insert_or_assign(key, Taken{intoPhase, AsVgaPicture(window, phase)});
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<VgaPicture> taken;
    for (auto& [phase, picture] : pictures) taken.push_back(std::move(picture.picture));
    const testing_support::VgaPage read = testing_support::ReadVgaPage(taken);
    return ShownScreen{read.page, read.cursor, read.unreadable};
  }

  // How long the blink counter has been in the phase it is in at `now`.
  static Nanoseconds IntoPhase(Nanoseconds now) {
    const Nanoseconds edge = *console::vga::NextBlinkEdge(now, true, true);
    return now - (edge - kCursorPhase);
  }

  testing_support::ScratchDirectory scratch_{"window_conformance"};
  fs::path folder_;
  testing_support::XSession session_;
  std::unique_ptr<testing_support::WindowProgram> program_;
  std::optional<ShownScreen> last_;
  std::optional<Ending> ending_;
};

std::unique_ptr<HostDriver> MakeWindowDriver() { return std::make_unique<WindowDriver>(); }

}  // namespace

INSTANTIATE_TEST_SUITE_P(Window, HostConformance, testing::Values(HostUnderTest{"Window", &MakeWindowDriver}),
                         HostName);

}  // namespace conformance
