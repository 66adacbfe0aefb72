// Where the BBS peers are installed. They are built by hand outside this tree (the note in
// README.md says how); a test that needs one skips where it is missing.
#pragma once

#include <filesystem>
#include <string>

namespace peers {

// SyncTERM runs in curses mode inside it.
inline constexpr const char* kTmuxBinary = "/usr/bin/tmux";

// SYNCTERM, else /opt/peers/syncterm/bin/syncterm.
std::filesystem::path SynctermBinary();
// ENIGMA_BBS_DIR, else /opt/peers/enigma-bbs.
std::filesystem::path EnigmaDirectory();
// node, which ENiGMA½ runs on, as found on the PATH; empty when it is not there.
std::filesystem::path NodeBinary();

// Why the peer cannot run here, or empty when it can.
std::string SynctermMissing();
std::string EnigmaMissing();

}  // namespace peers
