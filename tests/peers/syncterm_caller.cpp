#include "syncterm_caller.h"

#include <fstream>

#include "detached_run.h"
#include "peer_location.h"

namespace peers {

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr const char* kEnter = "\r";

std::filesystem::path TmuxSocket(const std::filesystem::path& home) { return home / "tmux.socket"; }

}  // namespace

// tmux with no status line, so that SyncTERM has all 25 rows; SyncTERM's -iC is its curses
// mode and -c hides its own status line.
SynctermCaller::SynctermCaller(int port, const std::filesystem::path& home) : home_(home) {
  std::filesystem::create_directories(home_);
  std::ofstream(home_ / "tmux.conf") << "set -g status off\nset -g default-terminal tmux-256color\n";
  rig::LaunchOptions options{
      {kTmuxBinary, "-u", "-S", TmuxSocket(home_).string(), "-f", (home_ / "tmux.conf").string(), "new-session",
       SynctermBinary().string(), "-iC", "-c", "telnet://127.0.0.1:" + std::to_string(port)},
      {kColumns, kRows},
      {{"TMUX", std::nullopt}, {"HOME", home_.string()}, {"XDG_RUNTIME_DIR", home_.string()}}};
  terminal_ = std::make_unique<rig::TerminalRig>(std::move(options));
}

SynctermCaller::~SynctermCaller() { StopTmux(); }

void SynctermCaller::StopTmux() const {
  rig::RunDetached({kTmuxBinary, "-S", TmuxSocket(home_).string(), "kill-server"});
}

void SynctermCaller::Answer(std::string_view text) {
  Press(text);
  Press(kEnter);
}

void SynctermCaller::DropTheLine() {
  StopTmux();
  terminal_->WaitForExit();
}

}  // namespace peers
