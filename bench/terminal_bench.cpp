// Measures, through a pseudo-terminal, what the terminal host sends for its first
// picture, a whole new picture, a typed character and a widescroll step, and how long
// each key takes to show, beside ncurses and S-Lang drawing the very same frames on the
// same terminal size, the floors worked out from those frames, and the peak memory of
// each program. Once on a terminal that erases in the colours set (bce), once on one
// that does not. Then the door's path: the same frames as a door sends them to SyncTERM,
// in CP437, beside their floor.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "door_path.h"
#include "floors.h"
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

// The terminal the programs are told they are on: xterm's entry has bce, GNU screen's
// not, so each program (the host by its profile, the peers by terminfo) erases only on
// the first. libvterm itself is the same for both.
struct TerminalPath {
  const char* name;
  const char* term;
  bool erases;
};
constexpr TerminalPath kPaths[] = {{"bce", "xterm-256color", true}, {"no bce", "screen-256color", false}};

struct Scenario {
  std::string name;
  std::string program;
  std::vector<std::string> keys;  // none: the first picture alone
  std::string quitKey;
};

struct Measurement {
  double bytes = 0;  // per key, or for the first picture where there are no keys
  std::size_t startUpBytes = 0;
  std::vector<double> latenciesMs;
  long peakResidentKiB = 0;
};

// The door's bytes for the same frames, and their floors: per key, or for the first
// picture alone (the door's own start-up bytes left out).
struct DoorResult {
  double bytes = 0;
  bench::FloorBytes floors;
  std::size_t firstPictureBytes = 0;  // the program's first picture, whatever the scenario
};

struct Result {
  Measurement host;
  Measurement ncurses;
  Measurement slang;
  bench::FloorBytes floors;  // per key, or for the first picture with the host's start-up bytes
  std::optional<DoorResult> door;
};

// SyncTERM, the BBS client the door is drawn for, and the floor model for what it takes.
const console::ansi::TerminalProfile kDoorProfile = console::ansi::ProfileFor(console::ansi::TerminalIdentity::Cterm);
const bench::FloorModel kDoorFloorModel{
    .erases = true, .cp437Glyphs = true, .repeats = true, .bareLineFeeds = kDoorProfile.lineFeedsArriveBare};
// A serial line sends ten bits a byte (a start bit, eight data bits, a stop bit).
constexpr double kBitsPerByte = 10;
constexpr double kLineSpeeds[] = {9600, 33600};

rig::LaunchOptions On(std::vector<std::string> argv, const TerminalPath& path) {
  return rig::LaunchOptions{std::move(argv), {80, 25}, {{"LC_ALL", "C.UTF-8"}, {"TERM", path.term}}, {}};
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

// The bytes a program sends before it starts to draw: everything ahead of its first
// glyph, erase or colour set (a reset alone is not drawing).
std::size_t StartUpBytes(std::string_view transcript) {
  constexpr char kEscapeByte = '\x1b';
  constexpr unsigned char kFirstGlyphByte = 0x20;
  constexpr unsigned char kDelete = 0x7F;
  std::size_t at = 0;
  while (at < transcript.size()) {
    const auto byte = static_cast<unsigned char>(transcript[at]);
    if (byte >= kFirstGlyphByte && byte != kDelete) return at;
    if (byte != kEscapeByte || at + 1 >= transcript.size()) {
      ++at;
      continue;
    }
    if (std::string_view("P]^_").find(transcript[at + 1]) != std::string_view::npos) {  // a string: DCS, OSC, PM, APC
      const std::size_t end = transcript.find_first_of("\a\x1b", at + 2);
      if (end == std::string_view::npos) return transcript.size();
      at = end + (transcript[end] == '\a' ? 1 : 2);
      continue;
    }
    if (transcript[at + 1] != '[') {  // ESC, intermediate bytes, a final byte
      std::size_t end = at + 1;
      while (end < transcript.size() && transcript[end] >= ' ' && transcript[end] <= '/') ++end;
      at = end + 1;
      continue;
    }
    std::size_t end = at + 2;
    while (end < transcript.size() && (transcript[end] < '@' || transcript[end] > '~')) ++end;
    if (end == transcript.size()) return at;
    const std::string_view parameters = transcript.substr(at + 2, end - at - 2);
    const char final = transcript[end];
    const bool setsColours = final == 'm' && !parameters.empty() && parameters != "0";
    if (setsColours || final == 'J' || final == 'K' || final == 'X') return at;
    at = end + 1;
  }
  return at;
}

struct Capture {
  std::vector<Frame> frames;
  std::vector<console::CursorPosition> cursors;

  void Take(const rig::TerminalRig& terminal) {
    frames.push_back(bench::CaptureFrame(terminal));
    const rig::CursorState cursor = terminal.Cursor();
    cursors.push_back(console::CursorPosition{cursor.col, cursor.row});
  }
};

// First run: what the program shows at start and after each key, and where the cursor is.
Capture CaptureFrames(const Scenario& scenario, const TerminalPath& path) {
  rig::TerminalRig terminal(On({scenario.program}, path));
  Require(terminal.WaitUntil([&] { return terminal.TerminalBytes() > 0; }), terminal, "no picture at start");
  Require(terminal.WaitForQuiet(kSettle), terminal, "the start never settles");
  Capture capture;
  capture.Take(terminal);
  for (const std::string& key : scenario.keys) {
    const std::size_t before = terminal.TerminalBytes();
    terminal.Type(key);
    Require(terminal.WaitUntil([&] { return terminal.TerminalBytes() > before; }), terminal, "no answer to a key");
    Require(terminal.WaitForQuiet(kStepSettle), terminal, "a step never settles");
    capture.Take(terminal);
  }
  return capture;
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
Measurement Replay(const std::vector<std::string>& argv, const TerminalPath& path, const FramesFile& file,
                   const std::vector<std::string>& keys, const std::string& quitKey) {
  bench::FrameReader frames(file.Path());
  Frame shown = NextFrame(frames);
  // What the benchmark freed goes back to the system first, so that the program does
  // not start with it resident.
  malloc_trim(0);
  rig::TerminalRig terminal(On(argv, path));
  Require(terminal.WaitUntil([&] { return bench::ShowsFrame(terminal, shown); }), terminal,
          argv.front() + " does not show the first frame");
  Require(terminal.WaitForQuiet(kSettle), terminal, "the start never settles");
  Measurement measured;
  const std::size_t start = terminal.TerminalBytes();
  measured.startUpBytes = StartUpBytes(terminal.Transcript());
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
  measured.bytes = keys.empty()
                       ? static_cast<double>(start)
                       : static_cast<double>(terminal.TerminalBytes() - start) / static_cast<double>(keys.size());
  measured.peakResidentKiB = PeakResidentKiB(terminal, quitKey);
  return measured;
}

// The floors of the first frame, or of each key after it.
bench::FloorBytes FloorsOf(const std::vector<Frame>& frames, const bench::FloorModel& model) {
  bench::Floors floors(model);
  const bench::FloorBytes first = floors.Next(frames.front());
  if (frames.size() == 1) return first;
  bench::FloorBytes steps;
  for (std::size_t at = 1; at < frames.size(); ++at) {
    const bench::FloorBytes step = floors.Next(frames[at]);
    steps.rewrite += step.rewrite;
    steps.shiftAndErase += step.shiftAndErase;
  }
  const std::size_t keys = frames.size() - 1;
  return bench::FloorBytes{steps.rewrite / keys, steps.shiftAndErase / keys};
}

// The door's bytes for the captured frames under SyncTERM's profile: each key's frame,
// or the first picture where there are no keys.
DoorResult DoorOf(const Capture& captured) {
  const std::vector<std::size_t> bytes = bench::DoorBytes(captured.frames, captured.cursors, kDoorProfile);
  DoorResult door;
  door.firstPictureBytes = bytes.front();
  door.floors = FloorsOf(captured.frames, kDoorFloorModel);
  const std::size_t keys = bytes.size() - 1;
  if (keys == 0) {
    door.bytes = static_cast<double>(bytes.front());
    return door;
  }
  std::size_t steps = 0;
  for (std::size_t at = 1; at < bytes.size(); ++at) steps += bytes[at];
  door.bytes = static_cast<double>(steps) / static_cast<double>(keys);
  return door;
}

// The frames are in the file, and out of memory, before any program is started: a
// forked child starts with its parent's resident pages. The first picture's floors
// include the host's own start-up bytes, which any drawing of it comes after.
Result Measure(const Scenario& scenario, const TerminalPath& path) {
  Result result;
  std::optional<FramesFile> frames;
  {
    const Capture captured = CaptureFrames(scenario, path);
    frames.emplace(captured.frames);
    result.floors = FloorsOf(captured.frames, bench::FloorModel{path.erases, false, false});
    if (path.erases) result.door = DoorOf(captured);
  }
  const std::vector<std::string> peerKeys(scenario.keys.size(), kPeerKey);
  result.host = Replay({scenario.program}, path, *frames, scenario.keys, scenario.quitKey);
  result.ncurses = Replay({NCURSES_PEER_BINARY, frames->Path()}, path, *frames, peerKeys, kPeerKey);
  result.slang = Replay({SLANG_PEER_BINARY, frames->Path()}, path, *frames, peerKeys, kPeerKey);
  if (scenario.keys.empty()) {
    result.floors.rewrite += result.host.startUpBytes;
    result.floors.shiftAndErase += result.host.startUpBytes;
  }
  return result;
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

struct Scenarios {
  Scenario firstPicture{"first picture (demo)", DEMO_BINARY, {}, kDemoQuitKey};
  Scenario picture{"whole new picture (demo p)", DEMO_BINARY, std::vector<std::string>(kPictureSteps, "p"),
                   kDemoQuitKey};
  Scenario typed{"one typed character (demo)", DEMO_BINARY, {}, kDemoQuitKey};
  Scenario scroll{"widescroll step (Right/Left)", WIDESCROLL_BINARY, {}, kEscape};

  Scenarios() {
    for (int step = 0; step < kTypedSteps; ++step) typed.keys.emplace_back(1, kDigits[step % 10]);
    for (int round = 0; round < kWidescrollRounds; ++round) {
      for (int step = 0; step < kWidescrollLastWindow; ++step) scroll.keys.emplace_back(kRightArrow);
      for (int step = 0; step < kWidescrollLastWindow; ++step) scroll.keys.emplace_back(kLeftArrow);
    }
  }
  std::vector<const Scenario*> All() const { return {&firstPicture, &picture, &typed, &scroll}; }
};

void PrintBytesHeader() {
  std::printf("%-30s %5s %9s %9s %9s %9s %9s   %6s %6s %6s\n", "", "", "bytes", "", "", "rewrite", "shift+erase",
              "host/", "host/", "host/");
  std::printf("%-30s %5s %9s %9s %9s %9s %9s   %6s %6s %6s\n", "scenario", "keys", "host", "ncurses", "S-Lang", "floor",
              "floor", "curses", "S-Lang", "floor");
}

void PrintBytes(const Scenario& scenario, const Result& result) {
  const double shiftFloor = static_cast<double>(result.floors.shiftAndErase);
  std::printf("%-30s %5zu %9.1f %9.1f %9.1f %9zu %9zu   %6.2f %6.2f %6.2f\n", scenario.name.c_str(),
              scenario.keys.size(), result.host.bytes, result.ncurses.bytes, result.slang.bytes, result.floors.rewrite,
              result.floors.shiftAndErase, result.host.bytes / result.ncurses.bytes,
              result.host.bytes / result.slang.bytes, result.host.bytes / shiftFloor);
}

void PrintTimesHeader() {
  std::printf("%-30s   %-13s   %-13s   %-13s   %-6s   %-23s\n", "", "host ms", "ncurses ms", "S-Lang ms", "host/",
              "peak RSS KiB");
  std::printf("%-30s   %6s %6s   %6s %6s   %6s %6s   %6s   %7s %7s %7s\n", "scenario", "median", "p99", "median", "p99",
              "median", "p99", "curses", "host", "ncurses", "S-Lang");
}

void PrintTimes(const Scenario& scenario, const Result& result) {
  if (scenario.keys.empty()) {
    std::printf("%-30s   %-44s   %7ld %7ld %7ld\n", scenario.name.c_str(), "(no keys)", result.host.peakResidentKiB,
                result.ncurses.peakResidentKiB, result.slang.peakResidentKiB);
    return;
  }
  const auto median = [](const Measurement& measured) { return Percentile(measured.latenciesMs, 0.5); };
  const auto tail = [](const Measurement& measured) { return Percentile(measured.latenciesMs, kPercentile); };
  const double ratio = median(result.ncurses) > 0 ? median(result.host) / median(result.ncurses) : 0;
  std::printf("%-30s   %6.3f %6.3f   %6.3f %6.3f   %6.3f %6.3f   %6.2f   %7ld %7ld %7ld\n", scenario.name.c_str(),
              median(result.host), tail(result.host), median(result.ncurses), tail(result.ncurses),
              median(result.slang), tail(result.slang), ratio, result.host.peakResidentKiB,
              result.ncurses.peakResidentKiB, result.slang.peakResidentKiB);
}

struct Goal {
  const char* what;
  double value;
  const char* comparison;
  double limit;
  bool met;
};

void PrintGoal(const Goal& goal) {
  std::printf("  %-44s %9.2f  %-2s %8.2f   %s\n", goal.what, goal.value, goal.comparison, goal.limit,
              goal.met ? "met" : "NOT MET");
}

// The figures the renderer is held to, as bytes and as ratios from this one run.
int PrintGoals(const TerminalPath& path, const Result& first, const Result& picture, const Result& typed,
               const Result& scroll) {
  const auto ratio = [](double a, std::size_t b) { return a / static_cast<double>(b); };
  // The whole new picture is held to its figures where the terminal erases.
  std::vector<Goal> goals = {
      {"widescroll step, bytes", scroll.host.bytes, "<=", 1300, scroll.host.bytes <= 1300},
      {"widescroll step / shift+erase floor", ratio(scroll.host.bytes, scroll.floors.shiftAndErase), "<=", 1.10,
       scroll.host.bytes <= 1.10 * static_cast<double>(scroll.floors.shiftAndErase)},
      {"widescroll step / ncurses", scroll.host.bytes / scroll.ncurses.bytes, "<", 0.17,
       scroll.host.bytes < 0.17 * scroll.ncurses.bytes},
      {"first picture / S-Lang", first.host.bytes / first.slang.bytes, "<", 1, first.host.bytes < first.slang.bytes},
      {"first picture / shift+erase floor", ratio(first.host.bytes, first.floors.shiftAndErase), "<=", 1.05,
       first.host.bytes <= 1.05 * static_cast<double>(first.floors.shiftAndErase)},
      {"one typed character, bytes", typed.host.bytes, "<=", 16, typed.host.bytes <= 16},
  };
  if (path.erases) {
    const std::vector<Goal> erasing = {
        {"whole new picture, bytes", picture.host.bytes, "<=", 5200, picture.host.bytes <= 5200},
        {"whole new picture / ncurses", picture.host.bytes / picture.ncurses.bytes, "<", 0.76,
         picture.host.bytes < 0.76 * picture.ncurses.bytes},
        {"whole new picture / S-Lang", picture.host.bytes / picture.slang.bytes, "<", 1,
         picture.host.bytes < picture.slang.bytes},
    };
    goals.insert(goals.end(), erasing.begin(), erasing.end());
  }
  std::printf("\nGoals, %s:\n", path.name);
  int missed = 0;
  for (const Goal& goal : goals) {
    PrintGoal(goal);
    if (!goal.met) ++missed;
  }
  return missed;
}

void PrintDoor(const std::vector<std::optional<Result>>& results, const Scenarios& scenarios) {
  std::printf("\n== door: the same frames as the door sends them to SyncTERM (CTerm), in CP437 ==\n\n");
  std::printf("%-30s %5s %9s %9s %9s   %6s\n", "", "", "bytes", "rewrite", "shift+erase", "door/");
  std::printf("%-30s %5s %9s %9s %9s   %6s\n", "scenario", "keys", "door", "floor", "floor", "floor");
  for (std::size_t at = 0; at < results.size(); ++at) {
    const DoorResult& door = *results[at]->door;
    std::printf("%-30s %5zu %9.1f %9zu %9zu   %6.2f\n", scenarios.All()[at]->name.c_str(),
                scenarios.All()[at]->keys.size(), door.bytes, door.floors.rewrite, door.floors.shiftAndErase,
                door.bytes / static_cast<double>(door.floors.shiftAndErase));
  }
  std::printf("  (the first picture without the door's start-up bytes)\n");
  const std::size_t widescrollFirst = results[3]->door->firstPictureBytes;
  std::printf("\nwidescroll's first picture: %zu bytes;", widescrollFirst);
  for (const double bps : kLineSpeeds)
    std::printf(" %.2f s at %.0f bps", static_cast<double>(widescrollFirst) * kBitsPerByte / bps, bps);
  std::printf(" (ten bits a byte)\n");
}

// The door's figures, as bytes and as ratios from this one run.
int PrintDoorGoals(const DoorResult& first, const DoorResult& typed, const DoorResult& scroll, double terminalTyped) {
  const auto ratio = [](const DoorResult& door) { return door.bytes / static_cast<double>(door.floors.shiftAndErase); };
  const std::vector<Goal> goals = {
      {"widescroll step, bytes", scroll.bytes, "<=", 800, scroll.bytes <= 800},
      {"widescroll step / shift+erase floor", ratio(scroll), "<=", 1.05, ratio(scroll) <= 1.05},
      {"first picture, bytes", first.bytes, "<=", 1000, first.bytes <= 1000},
      {"first picture / shift+erase floor", ratio(first), "<=", 1.05, ratio(first) <= 1.05},
      {"one typed character, bytes (terminal's)", typed.bytes, "<=", terminalTyped, typed.bytes <= terminalTyped},
  };
  std::printf("\nGoals, door:\n");
  int missed = 0;
  for (const Goal& goal : goals) {
    PrintGoal(goal);
    if (!goal.met) ++missed;
  }
  return missed;
}

// One terminal path: every scenario measured, then the tables and the goals.
int MeasurePath(const TerminalPath& path, const Scenarios& scenarios) {
  std::printf("\n== %s: TERM=%s, 80 x 25 pseudo-terminal read back through libvterm ==\n\n", path.name, path.term);
  std::vector<std::optional<Result>> results;
  int failures = 0;
  for (const Scenario* scenario : scenarios.All()) {
    try {
      results.push_back(Measure(*scenario, path));
    } catch (const std::exception& failure) {
      std::printf("%-30s failed: %s\n", scenario->name.c_str(), failure.what());
      results.emplace_back();
      ++failures;
    }
  }
  PrintBytesHeader();
  for (std::size_t at = 0; at < results.size(); ++at)
    if (results[at]) PrintBytes(*scenarios.All()[at], *results[at]);
  if (const std::optional<Result>& first = results.front()) {
    std::printf("%-30s %5s %9zu %9zu %9zu   (of the first picture, before the drawing starts)\n", "  start-up", "",
                first->host.startUpBytes, first->ncurses.startUpBytes, first->slang.startUpBytes);
  }
  std::printf("\n");
  PrintTimesHeader();
  for (std::size_t at = 0; at < results.size(); ++at)
    if (results[at]) PrintTimes(*scenarios.All()[at], *results[at]);
  if (failures == 0) failures += PrintGoals(path, *results[0], *results[1], *results[2], *results[3]);
  if (failures == 0 && path.erases) {
    PrintDoor(results, scenarios);
    failures += PrintDoorGoals(*results[0]->door, *results[2]->door, *results[3]->door, results[2]->host.bytes);
  }
  std::fflush(stdout);
  return failures;
}

}  // namespace

int main() {
  const Scenarios scenarios;
  int failures = 0;
  for (const TerminalPath& path : kPaths) failures += MeasurePath(path, scenarios);
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
