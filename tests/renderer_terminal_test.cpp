// The renderer's streams on real terminals: widescroll's nine windows there and back
// through the pty rig (libvterm), on a terminal that erases in the colours set, one that
// does not, and one that neither erases nor edits its rows, the screen equal to the page
// after every step; then the same streams replayed through tmux and GNU screen, where
// they are installed, and the screen they show compared with the page after every step.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pictures/wide_picture.h"
#include "renderer_oracle.h"
#include "scratch_directory.h"
#include "screen_expect.h"
#include "terminal_rig.h"

namespace {

using console::ansi::ColourScheme;
using rig::TerminalRig;

constexpr int kLastWindow = 8;
constexpr const char* kRight = "\x1b[C";
constexpr const char* kLeft = "\x1b[D";
constexpr const char* kTmuxBinary = "/usr/bin/tmux";
constexpr const char* kScreenBinary = "/usr/bin/screen";
constexpr std::chrono::milliseconds kReaderWait{10000};
constexpr std::chrono::milliseconds kReaderPoll{10};

std::string WindowDifferences(const TerminalRig& terminal, int window) {
  const console::ScreenImage& page = widescroll::ScrollWindows[static_cast<std::size_t>(window)];
  return rig::CompareCells(terminal, {1, 1, console::kColumns, console::kRows}, [&](int col, int row) {
    return oracle::ExpectedLook(console::CellAt(page, col, row), ColourScheme::Standard16);
  });
}

// Waits for the window, and says which cells differ when it does not come.
std::string AwaitWindow(TerminalRig& terminal, int window) {
  if (terminal.WaitUntil([&] { return WindowDifferences(terminal, window).empty(); })) return {};
  return "window " + std::to_string(window) + ":\n" + WindowDifferences(terminal, window);
}

// The keys from window 0 to 8 and back, each with the window it shows.
struct Step {
  const char* key;
  int window;
};
std::vector<Step> ThereAndBack() {
  std::vector<Step> steps;
  for (int window = 1; window <= kLastWindow; ++window) steps.push_back({kRight, window});
  for (int window = kLastWindow - 1; window >= 0; --window) steps.push_back({kLeft, window});
  return steps;
}

// widescroll taken through the windows there and back, the screen checked after every
// step. The bytes written up to window 0, and then for each step.
std::vector<std::string> StepThroughWindows(TerminalRig& terminal) {
  std::vector<std::string> bytes;
  std::size_t shown = 0;
  const auto keep = [&] {
    EXPECT_TRUE(terminal.WaitForQuiet());
    bytes.push_back(terminal.Transcript().substr(shown));
    shown = terminal.Transcript().size();
  };
  EXPECT_EQ(AwaitWindow(terminal, 0), "");
  keep();
  for (const Step& step : ThereAndBack()) {
    terminal.Type(step.key);
    EXPECT_EQ(AwaitWindow(terminal, step.window), "");
    keep();
  }
  return bytes;
}

rig::LaunchOptions Widescroll(const rig::EnvironmentChanges& environment) {
  return rig::LaunchOptions{{WIDESCROLL_BINARY}, {console::kColumns, console::kRows}, environment, {}};
}

struct ProfileCase {
  const char* name;
  const char* term;
  bool shifts;  // DCH or ICH expected
  bool erases;  // ECH, EL or ED expected
};
void PrintTo(const ProfileCase& profile, std::ostream* out) { *out << profile.name; }

class WidescrollProfiles : public testing::TestWithParam<ProfileCase> {};

TEST_P(WidescrollProfiles, NineWindowsThereAndBackEqualThePageAfterEveryStep) {
  TerminalRig terminal(Widescroll({{"TERM", GetParam().term}}));
  StepThroughWindows(terminal);
  const std::string& sent = terminal.Transcript();
  EXPECT_EQ(oracle::SendsControl(sent, 'P') || oracle::SendsControl(sent, '@'), GetParam().shifts);
  EXPECT_EQ(oracle::SendsControl(sent, 'X') || oracle::SendsControl(sent, 'K') || oracle::SendsControl(sent, 'J'),
            GetParam().erases);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terminals, WidescrollProfiles, testing::Values(
    ProfileCase{"ErasesInTheColoursSet", "xterm-256color",  true,  true},
    ProfileCase{"ErasesInDefaultColours", "screen-256color", true,  false},
    ProfileCase{"NeitherErasesNorEdits",  "vt100",           false, false}),
    [](const testing::TestParamInfo<ProfileCase>& test) { return std::string(test.param.name); });
// clang-format on

// A named pipe whose reader, started by a multiplexer, shows what is written to it on
// the multiplexer's terminal, unchanged: raw, so that a line feed only moves down.
class Pipe {
 public:
  explicit Pipe(const std::filesystem::path& path) : path_(path) {
    if (mkfifo(path.c_str(), S_IRUSR | S_IWUSR) != 0) throw std::runtime_error("cannot make " + path.string());
  }
  ~Pipe() {
    if (fd_ >= 0) close(fd_);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  std::string ReaderCommand() const { return "stty raw -echo; exec cat " + path_.string(); }

  // Opens the writing end once the reader has opened its end.
  bool AwaitReader() {
    const auto until = std::chrono::steady_clock::now() + kReaderWait;
    while ((fd_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(kReaderPoll);
    return fd_ >= 0;
  }

  bool Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = write(fd_, bytes.data(), bytes.size());
      if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
        std::this_thread::sleep_for(kReaderPoll);
        continue;
      }
      if (written <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// A multiplexer, on the rig as its user's terminal, with one window whose program is
// the pipe's reader; the environment under which the renderer made its stream for it.
struct MultiplexerCase {
  const char* name;
  const char* binary;
  rig::EnvironmentChanges recordedUnder;
};
void PrintTo(const MultiplexerCase& multiplexer, std::ostream* out) { *out << multiplexer.name; }

class Multiplexers : public testing::TestWithParam<MultiplexerCase> {
 protected:
  void SetUp() override {
    if (access(GetParam().binary, X_OK) != 0) GTEST_SKIP() << GetParam().binary << " is not installed";
  }

  // tmux with no status line, on a socket of its own; screen with its sockets in a
  // folder of its own, which it wants closed to others, and UTF-8 whatever the locale.
  rig::LaunchOptions Around(const std::string& command) const {
    const std::filesystem::path& folder = scratch_.path();
    const std::string shell = "/bin/sh";
    if (std::string_view(GetParam().binary) == kTmuxBinary) {
      std::ofstream(folder / "tmux.conf") << "set -g status off\n";
      return {{kTmuxBinary, "-u", "-S", (folder / "tmux.socket").string(), "-f", (folder / "tmux.conf").string(),
               "new-session", shell, "-c", command},
              {console::kColumns, console::kRows},
              {{"TMUX", std::nullopt}}};
    }
    std::filesystem::create_directories(folder / "sockets");
    chmod((folder / "sockets").c_str(), S_IRWXU);
    std::ofstream(folder / "screenrc") << "startup_message off\n";
    return {{kScreenBinary, "-U", "-c", (folder / "screenrc").string(), shell, "-c", command},
            {console::kColumns, console::kRows},
            {{"SCREENDIR", (folder / "sockets").string()}, {"STY", std::nullopt}}};
  }

  testing_support::ScratchDirectory scratch_{"renderer_replay"};
};

TEST_P(Multiplexers, ShowTheRecordedStreamAsThePageAfterEveryStep) {
  std::vector<std::string> steps;
  {
    TerminalRig recording(Widescroll(GetParam().recordedUnder));
    steps = StepThroughWindows(recording);
  }
  ASSERT_EQ(steps.size(), ThereAndBack().size() + 1);
  Pipe pipe(scratch_.path() / "stream");
  TerminalRig terminal(Around(pipe.ReaderCommand()));
  ASSERT_TRUE(pipe.AwaitReader()) << terminal.ScreenText() << terminal.StandardError();
  ASSERT_TRUE(pipe.Write(steps.front()));
  EXPECT_EQ(AwaitWindow(terminal, 0), "");
  const std::vector<Step> keys = ThereAndBack();
  for (std::size_t at = 0; at < keys.size(); ++at) {
    ASSERT_TRUE(pipe.Write(steps[at + 1]));
    EXPECT_EQ(AwaitWindow(terminal, keys[at].window), "") << "step " << at + 1;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Replayed, Multiplexers, testing::Values(
    MultiplexerCase{"Tmux",      kTmuxBinary,   {{"TERM", "tmux-256color"}, {"TMUX", "/tmp/tmux-0/default,1,0"}}},
    MultiplexerCase{"GnuScreen", kScreenBinary, {{"TERM", "screen-256color"}, {"STY", "1.pts-0.host"}}}),
    [](const testing::TestParamInfo<MultiplexerCase>& test) { return std::string(test.param.name); });
// clang-format on

}  // namespace
