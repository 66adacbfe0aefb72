/*
 * Looks up where each peer and node are, then turns what is absent into a skip reason. A peer's
 * path is an environment variable or a fixed default, while node's comes from a walk along PATH.
 * Nothing is cached, so a changed environment shows on the next call.
 */
#include "peer_location.h"

#include <unistd.h>

#include <cstdlib>

namespace peers {

namespace {

constexpr const char* kSynctermVariable = "SYNCTERM";
constexpr const char* kSynctermDefault = "/opt/peers/syncterm/bin/syncterm";
constexpr const char* kEnigmaVariable = "ENIGMA_BBS_DIR";
constexpr const char* kEnigmaDefault = "/opt/peers/enigma-bbs";

// A variable set to nothing counts as unset: `SYNCTERM=` still gives the default.
std::filesystem::path FromEnvironment(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

std::filesystem::path NodeBinary() {
  const char* path = std::getenv("PATH");
  std::string rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / "node";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    // With no colon left, this was the last entry. npos + 1 would wrap to 0 and try the same entry
    // for ever.
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
  }
  return {};
}

std::filesystem::path SynctermBinary() { return FromEnvironment(kSynctermVariable, kSynctermDefault); }
std::filesystem::path EnigmaDirectory() { return FromEnvironment(kEnigmaVariable, kEnigmaDefault); }

std::string SynctermMissing() {
  if (::access(SynctermBinary().c_str(), X_OK) != 0)
    return "SyncTERM is not installed at " + SynctermBinary().string() + " (set SYNCTERM to its binary)";
  if (::access(kTmuxBinary, X_OK) != 0) return std::string("tmux is not installed at ") + kTmuxBinary;
  return {};
}

std::string EnigmaMissing() {
  const std::filesystem::path main = EnigmaDirectory() / "main.js";
  const std::filesystem::path modules = EnigmaDirectory() / "node_modules";
  // main.js alone is not enough: a checkout whose dependencies were not installed has no
  // node_modules.
  if (!std::filesystem::exists(main) || !std::filesystem::is_directory(modules))
    return "ENiGMA½ is not installed with its modules at " + EnigmaDirectory().string() +
           " (set ENIGMA_BBS_DIR to its folder)";
  if (NodeBinary().empty()) return "node is not on the PATH, and ENiGMA½ runs on it";
  return {};
}

}  // namespace peers
