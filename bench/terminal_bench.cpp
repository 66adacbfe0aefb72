// Measures, through a pseudo-terminal, what the terminal host sends for a whole new
// picture, a typed character and a widescroll step, and how long each key takes to
// show, beside ncurses drawing the very same frames on the same terminal size, and
// the peak memory of each program.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "frames.h"
#include "terminal_rig.h"

namespace {

using bench::Frame;

constexpr int kPictureSteps = 200;
constexpr int kTypedSteps = 300;
constexpr int kWidescrollRounds = 10;
constexpr int kWidescrollLastWindow = 8;
constexpr rig::Duration kSettle{150};     // the program has drawn all it will for now
constexpr rig::Duration kStepSettle{40};  // the same between the steps of the capture run
constexpr const char* kRightArrow = "\x1b[C";
constexpr const char* kLeftArrow = "\x1b[D";
constexpr const char* kPeerKey = "n";
constexpr const char* kDemoQuitKey = "q";
constexpr const char* kEscape = "\x1b";
constexpr const char* kDigits = "0123456789";  // keys the demo only shows the code of
constexpr double kPercentile = 0.99;

struct Scenario {
  std::string name;
  std::string program;
  std::vector<std::string> keys;
  std::string quitKey;
};

struct Measurement {
  std::size_t steps = 0;
  double bytesPerStep = 0;
  std::vector<double> latenciesMs;
  long peakResidentKiB = 0;
};

struct Result {
  Measurement host;
  Measurement ncurses;
};

rig::LaunchOptions On(std::vector<std::string> argv) {
  return rig::LaunchOptions{std::move(argv), {80, 25}, {{"LC_ALL", "C.UTF-8"}}, {}};
}

void Require(bool condition, const rig::TerminalRig& terminal, const std::string& what) {
  if (!condition) {
    throw std::runtime_error(what + "; standard error: " + terminal.StandardError() + "; the screen shows:\n" +
                             terminal.ScreenText());
  }
}

double MillisecondsSince(rig::Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(rig::Clock::now() - start).count();
}

// First run: what the program shows at start and after each key.
std::vector<Frame> CaptureFrames(const Scenario& scenario) {
  rig::TerminalRig terminal(On({scenario.program}));
  Require(terminal.WaitUntil([&] { return terminal.TerminalBytes() > 0; }), terminal, "no picture at start");
  Require(terminal.WaitForQuiet(kSettle), terminal, "the start never settles");
  std::vector<Frame> frames{bench::CaptureFrame(terminal)};
  for (const std::string& key : scenario.keys) {
    const std::size_t before = terminal.TerminalBytes();
    terminal.Type(key);
    Require(terminal.WaitUntil([&] { return terminal.TerminalBytes() > before; }), terminal, "no answer to a key");
    Require(terminal.WaitForQuiet(kStepSettle), terminal, "a step never settles");
    frames.push_back(bench::CaptureFrame(terminal));
  }
  return frames;
}

// The recorded frames, in a file for as long as the scenario is measured.
class FramesFile {
 public:
  explicit FramesFile(const std::vector<Frame>& frames) {
    const int fd = mkstemp(path_.data());
    if (fd < 0) throw std::runtime_error("cannot make a frames file");
    close(fd);
    bench::WriteFrames(path_, frames);
  }
  ~FramesFile() { unlink(path_.c_str()); }
  FramesFile(const FramesFile&) = delete;
  FramesFile& operator=(const FramesFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_ = "/tmp/terminal_bench_frames_XXXXXX";
};

Frame NextFrame(bench::FrameReader& frames) {
  std::optional<Frame> frame = frames.Next();
  if (!frame) throw std::runtime_error("fewer frames than keys");
  return std::move(*frame);
}

// Ends the program with its own key and reads its maximum resident set size (Linux
// gives it in KiB).
long PeakResidentKiB(rig::TerminalRig& terminal, const std::string& quitKey) {
  terminal.Type(quitKey);
  Require(terminal.WaitForExit(), terminal, "the program does not end");
  Require(terminal.ProgramUsage().has_value(), terminal, "no resource usage for the ended program");
  return terminal.ProgramUsage()->ru_maxrss;
}

// A run typing one key per frame, timing each until its frame is on the screen, then
// ending the program to read its peak memory.
Measurement Replay(const std::vector<std::string>& argv, const FramesFile& file, const std::vector<std::string>& keys,
                   const std::string& quitKey) {
  bench::FrameReader frames(file.Path());
  Frame shown = NextFrame(frames);
  rig::TerminalRig terminal(On(argv));
  Require(terminal.WaitUntil([&] { return bench::ShowsFrame(terminal, shown); }), terminal, "not the first frame");
  Require(terminal.WaitForQuiet(kSettle), terminal, "the start never settles");
  Measurement measured;
  const std::size_t start = terminal.TerminalBytes();
  for (std::size_t step = 1; step <= keys.size(); ++step) {
    Frame next = NextFrame(frames);
    const rig::Clock::time_point typed = rig::Clock::now();
    terminal.Type(keys[step - 1]);
    Require(terminal.WaitUntil([&] { return bench::ShowsFrame(terminal, next); }), terminal,
            "frame " + std::to_string(step) + " never shown");
    if (next != shown) measured.latenciesMs.push_back(MillisecondsSince(typed));
    shown = std::move(next);
  }
  Require(terminal.WaitForQuiet(kSettle), terminal, "the last frame never settles");
  measured.steps = keys.size();
  measured.bytesPerStep = static_cast<double>(terminal.TerminalBytes() - start) / static_cast<double>(measured.steps);
  measured.peakResidentKiB = PeakResidentKiB(terminal, quitKey);
  return measured;
}

Result Measure(const Scenario& scenario) {
  const FramesFile frames(CaptureFrames(scenario));
  const std::vector<std::string> peerKeys(scenario.keys.size(), kPeerKey);
  return Result{Replay({scenario.program}, frames, scenario.keys, scenario.quitKey),
                Replay({NCURSES_PEER_BINARY, frames.Path()}, frames, peerKeys, kPeerKey)};
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

std::vector<Scenario> Scenarios() {
  Scenario picture{"whole new picture (demo p)", DEMO_BINARY, std::vector<std::string>(kPictureSteps, "p"),
                   kDemoQuitKey};
  Scenario typed{"one typed character (demo)", DEMO_BINARY, {}, kDemoQuitKey};
  for (int step = 0; step < kTypedSteps; ++step) typed.keys.emplace_back(1, kDigits[step % 10]);
  Scenario scroll{"widescroll step (Right/Left)", WIDESCROLL_BINARY, {}, kEscape};
  for (int round = 0; round < kWidescrollRounds; ++round) {
    for (int step = 0; step < kWidescrollLastWindow; ++step) scroll.keys.emplace_back(kRightArrow);
    for (int step = 0; step < kWidescrollLastWindow; ++step) scroll.keys.emplace_back(kLeftArrow);
  }
  return {picture, typed, scroll};
}

void PrintRow(const std::string& name, const Result& result) {
  const Measurement& host = result.host;
  const Measurement& curses = result.ncurses;
  std::printf("%-30s %5zu %9.1f %9.1f %6.2f   %6.3f %6.3f   %6.3f %6.3f   %7ld %7ld\n", name.c_str(), host.steps,
              host.bytesPerStep, curses.bytesPerStep, host.bytesPerStep / curses.bytesPerStep,
              Percentile(host.latenciesMs, 0.5), Percentile(host.latenciesMs, kPercentile),
              Percentile(curses.latenciesMs, 0.5), Percentile(curses.latenciesMs, kPercentile), host.peakResidentKiB,
              curses.peakResidentKiB);
}

}  // namespace

int main() {
  std::printf("80 x 25 pseudo-terminal, TERM=xterm-256color, read back through libvterm\n\n");
  std::printf("%-30s %5s %9s %9s %6s   %-13s   %-13s   %-15s\n", "", "", "bytes/key", "bytes/key", "host/", "host ms",
              "ncurses ms", "peak RSS KiB");
  std::printf("%-30s %5s %9s %9s %6s   %6s %6s   %6s %6s   %7s %7s\n", "scenario", "keys", "host", "ncurses", "curses",
              "median", "p99", "median", "p99", "host", "ncurses");
  int failures = 0;
  for (const Scenario& scenario : Scenarios()) {
    try {
      PrintRow(scenario.name, Measure(scenario));
    } catch (const std::exception& failure) {
      std::printf("%-30s failed: %s\n", scenario.name.c_str(), failure.what());
      ++failures;
    }
    std::fflush(stdout);
  }
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
