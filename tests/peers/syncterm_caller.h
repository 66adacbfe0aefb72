// A caller at SyncTERM, a real BBS client, in its curses mode inside tmux on the rig's
// terminal: keys are typed as the caller's terminal sends them to tmux, which hands them to
// SyncTERM as keys, and SyncTERM sends them over telnet as it sends keys; the screen it
// draws is read back cell by cell through tmux and libvterm.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "terminal_rig.h"

namespace peers {

class SynctermCaller {
 public:
  // Calls telnet://127.0.0.1:port, with SyncTERM's settings kept in `home`.
  SynctermCaller(int port, const std::filesystem::path& home);
  ~SynctermCaller();  // stops tmux's server, which outlives its client, and SyncTERM with it
  SynctermCaller(const SynctermCaller&) = delete;
  SynctermCaller& operator=(const SynctermCaller&) = delete;

  rig::TerminalRig& Screen() { return *terminal_; }
  void Press(std::string_view keys) { terminal_->Type(keys); }
  // Types `text` and Enter, as a caller answers a prompt.
  void Answer(std::string_view text);
  // The line goes dead in the middle of the call: SyncTERM and its connection are gone.
  void DropTheLine();

 private:
  void StopTmux() const;

  std::filesystem::path home_;
  std::unique_ptr<rig::TerminalRig> terminal_;
};

}  // namespace peers
