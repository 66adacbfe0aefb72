// Measures widescroll as a door over loopback telnet: the time from its start to its
// first picture on the caller's screen, beside the terminal host's from its start to the
// same picture on a pseudo-terminal, and the door process's peak memory. The caller is
// played as SyncTERM plays it: telnet taken out of what comes, the cursor position
// report and CTerm's device attributes reply sent back, CP437 decoded into libvterm.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cp437.h"
#include "emulated_screen.h"
#include "frames.h"
#include "terminal_rig.h"

extern char** environ;

namespace {

using bench::Frame;

constexpr int kRuns = 10;
constexpr rig::Duration kSettle{150};
constexpr rig::Duration kTimeout{10000};
constexpr const char* kEscape = "\x1b";
constexpr std::size_t kReadChunk = 4096;
constexpr double kRatioGoal = 2;
constexpr long kMemoryGoalKiB = 4096;

// What SyncTERM answers: the cursor, moved to 255;255, stops at 80 x 25; DA1 names CTerm.
constexpr std::string_view kCursorPositionQuery = "\x1b[6n";
constexpr std::string_view kCursorPositionReply = "\x1b[25;80R";
constexpr std::string_view kAttributesQuery = "\x1b[c";
constexpr std::string_view kCtermAttributesReply = "\x1b[=67;84;101;114;109;1;332c";

// The bytes SyncTERM acts on; every other byte shows its CP437 glyph.
constexpr std::string_view kClientControls{"\x00\x07\x08\x09\x0a\x0d\x1b", 7};

// Telnet's bytes: IAC, the commands with an option after them, subnegotiation.
constexpr unsigned char kIac = 255;
constexpr unsigned char kSubnegotiationStart = 250;
constexpr unsigned char kSubnegotiationEnd = 240;
constexpr unsigned char kFirstOptionCommand = 251;  // WILL, WONT, DO, DONT

double MillisecondsSince(rig::Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(rig::Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

rig::LaunchOptions OnTerminal() {
  return rig::LaunchOptions{{WIDESCROLL_BINARY}, {80, 25}, {{"LC_ALL", "C.UTF-8"}, {"TERM", "xterm-256color"}}, {}};
}

Frame FirstFrame() {
  rig::TerminalRig terminal(OnTerminal());
  if (!terminal.WaitUntil([&] { return terminal.TerminalBytes() > 0; }) || !terminal.WaitForQuiet(kSettle))
    throw std::runtime_error("widescroll shows nothing on the terminal");
  return bench::CaptureFrame(terminal);
}

// From the start of the terminal host to its first picture on the pseudo-terminal.
double TerminalStartMs(const Frame& first) {
  const rig::Clock::time_point start = rig::Clock::now();
  rig::TerminalRig terminal(OnTerminal());
  if (!terminal.WaitUntil([&] { return bench::ShowsFrame(terminal, first); }, kTimeout))
    throw std::runtime_error("the terminal host never shows its first picture");
  return MillisecondsSince(start);
}

// What a telnet client shows of the door's bytes: commands and subnegotiations left out,
// IAC IAC as 255. Keeps its place across reads.
class TelnetReader {
 public:
  std::string Data(std::string_view bytes) {
    std::string data;
    for (const char byte : bytes) {
      const auto b = static_cast<unsigned char>(byte);
      switch (state_) {
        case State::Data:
          if (b == kIac)
            state_ = State::Command;
          else
            data += byte;
          break;
        case State::Command:
          if (b == kIac) {
            data += byte;
            state_ = State::Data;
          } else if (b == kSubnegotiationStart) {
            state_ = State::Subnegotiation;
          } else {
            state_ = b >= kFirstOptionCommand ? State::Option : State::Data;
          }
          break;
        case State::Option: state_ = State::Data; break;
        case State::Subnegotiation:
          if (b == kIac) state_ = State::SubnegotiationIac;
          break;
        case State::SubnegotiationIac: state_ = b == kSubnegotiationEnd ? State::Data : State::Subnegotiation; break;
      }
    }
    return data;
  }

 private:
  enum class State { Data, Command, Option, Subnegotiation, SubnegotiationIac };
  State state_ = State::Data;
};

constexpr int kBrightBit = 8;

int PaletteIndex(const rig::Colour& colour) { return colour.kind == rig::Colour::Kind::Palette ? colour.index : -1; }

// SyncTERM shows bold as the bright bit.
int ForegroundIndex(const rig::ScreenCell& cell) {
  const int index = PaletteIndex(cell.foreground);
  return cell.bold && index >= 0 && index < kBrightBit ? index + kBrightBit : index;
}

// The picture as a caller sees it: each cell's glyph, background and blink, and its
// foreground (bold as the bright bit) unless the glyph is blank (which colours the door
// leaves in force there is its own affair).
bool ShowsPicture(const rig::EmulatedScreen& screen, const Frame& frame) {
  std::size_t at = 0;
  for (int row = 1; row <= frame.rows; ++row) {
    for (int col = 1; col <= frame.columns; ++col) {
      const rig::ScreenCell cell = screen.Cell(col, row);
      const bench::FrameCell& want = frame.cells[at++];
      if (cell.glyph != want.glyph || cell.blink != want.blink || PaletteIndex(cell.background) != want.background)
        return false;
      if (want.glyph != U' ' && ForegroundIndex(cell) != want.foreground) return false;
    }
  }
  return true;
}

std::string Utf8OfCp437(std::string_view bytes) {
  std::string utf8;
  for (const char byte : bytes) {
    if (kClientControls.find(byte) != std::string_view::npos)
      utf8 += byte;  // the escape sequences' bytes are ASCII, as they are in UTF-8
    else
      console::AppendUtf8(utf8, console::Cp437ToUnicode(static_cast<std::uint8_t>(byte)));
  }
  return utf8;
}

struct LoopbackPair {
  int caller = -1;
  int door = -1;
};

// A telnet connection over loopback: the caller's end and the door's.
LoopbackPair Connect() {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("no loopback listener");
  LoopbackPair pair;
  pair.caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (pair.caller < 0 || connect(pair.caller, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("no loopback connection");
  pair.door = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  close(listener);
  if (pair.door < 0) throw std::runtime_error("the loopback connection is not accepted");
  return pair;
}

// The door as inetd starts it: the socket as standard input and output.
pid_t StartDoor(int socket, const std::string& inbox) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, socket, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, socket, STDOUT_FILENO);
  std::vector<std::string> arguments = {WIDESCROLL_BINARY, "--door", "--inbox", inbox};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("the door does not start");
  return pid;
}

void SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = write(fd, bytes.data(), bytes.size());
    if (sent <= 0) throw std::runtime_error("the door's connection is closed");
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

struct DoorRun {
  double startMs = 0;
  std::size_t bytes = 0;  // what came up to the first picture, telnet taken out
  long peakResidentKiB = 0;
};

// From the door's start to its first picture on the caller's screen, then Esc, and the
// door's peak memory when it has ended.
DoorRun RunDoor(const Frame& first, const std::string& inbox) {
  const rig::Clock::time_point start = rig::Clock::now();
  const LoopbackPair pair = Connect();
  const pid_t pid = StartDoor(pair.door, inbox);
  close(pair.door);
  rig::EmulatedScreen screen({80, 25});
  TelnetReader telnet;
  std::string seen;  // the data so far, for the queries in it
  std::size_t answered = 0;
  DoorRun run;
  while (!ShowsPicture(screen, first)) {
    if (MillisecondsSince(start) > static_cast<double>(kTimeout.count()))
      throw std::runtime_error("the door never shows its first picture");
    pollfd watched{pair.caller, POLLIN, 0};
    if (poll(&watched, 1, static_cast<int>(kTimeout.count())) <= 0) continue;
    std::array<char, kReadChunk> bytes{};
    const ssize_t count = read(pair.caller, bytes.data(), bytes.size());
    if (count <= 0) throw std::runtime_error("the door hung up before its first picture");
    const std::string data = telnet.Data({bytes.data(), static_cast<std::size_t>(count)});
    screen.Feed(Utf8OfCp437(data));
    seen += data;
    for (; answered < 2; ++answered) {
      const std::string_view query = answered == 0 ? kCursorPositionQuery : kAttributesQuery;
      if (seen.find(query) == std::string::npos) break;
      SendAll(pair.caller, answered == 0 ? kCursorPositionReply : kCtermAttributesReply);
    }
  }
  run.startMs = MillisecondsSince(start);
  run.bytes = seen.size();
  SendAll(pair.caller, kEscape);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("the door does not end");
  close(pair.caller);
  run.peakResidentKiB = usage.ru_maxrss;
  return run;
}

}  // namespace

int main() {
  try {
    const Frame first = FirstFrame();
    const std::filesystem::path inbox = std::filesystem::temp_directory_path() / "door_bench_inbox";
    std::filesystem::create_directories(inbox);
    std::vector<double> terminal;
    std::vector<double> door;
    long peak = 0;
    std::size_t bytes = 0;
    for (int run = 0; run < kRuns; ++run) {
      terminal.push_back(TerminalStartMs(first));
      const DoorRun doorRun = RunDoor(first, inbox.string());
      door.push_back(doorRun.startMs);
      peak = std::max(peak, doorRun.peakResidentKiB);
      bytes = doorRun.bytes;
    }
    std::filesystem::remove_all(inbox);
    const double ratio = Median(door) / Median(terminal);
    std::printf("widescroll, start to first picture, median of %d runs:\n", kRuns);
    std::printf("  terminal host on a pseudo-terminal   %8.1f ms\n", Median(terminal));
    std::printf("  door over loopback telnet (SyncTERM) %8.1f ms\n", Median(door));
    std::printf("  door's bytes up to it, its start-up too %5zu\n", bytes);
    std::printf("  door's peak resident memory          %8ld KiB\n", peak);
    std::printf("\nGoals, door:\n");
    std::printf("  start to first picture / terminal's   %6.2f  <= %6.2f   %s\n", ratio, kRatioGoal,
                ratio <= kRatioGoal ? "met" : "NOT MET");
    std::printf("  peak resident memory, KiB             %6ld  <= %6ld   %s\n", peak, kMemoryGoalKiB,
                peak <= kMemoryGoalKiB ? "met" : "NOT MET");
    return ratio <= kRatioGoal && peak <= kMemoryGoalKiB ? EXIT_SUCCESS : EXIT_FAILURE;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "door_bench: %s\n", failure.what());
    return EXIT_FAILURE;
  }
}
