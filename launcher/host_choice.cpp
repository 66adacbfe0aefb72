/*
 * Probes for a controlling terminal and a display, and weighs the findings against the user's two
 * options, which outrank them, to name one host.
 */
#include "host_choice.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "terminal_main.h"

namespace launcher {

namespace {

constexpr const char* kDisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY"};

}  // namespace

Host ChooseHost(bool windowAsked, bool terminalAsked, bool hasTerminal, bool hasDisplay) {
  if (terminalAsked) return Host::Terminal;
  if (windowAsked) return Host::Window;
  if (hasTerminal) return Host::Terminal;
  return hasDisplay ? Host::Window : Host::None;
}

bool HasTerminal() {
  // O_NOCTTY keeps the probe from acquiring the very controlling terminal it tests for.
  const int tty = open(console::terminal::kTerminalPath, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return false;
  close(tty);
  return true;
}

bool HasDisplay() {
  for (const char* variable : kDisplayVariables) {
    const char* value = std::getenv(variable);
    // A variable set to an empty string names no display.
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace launcher
