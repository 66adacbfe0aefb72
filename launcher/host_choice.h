// Which host a program runs on: a terminal or a window.
#pragma once

namespace launcher {

enum class Host {
  Terminal,
  Window,
  None,  // neither asked for, and neither a terminal nor a display there
};

// --terminal or --window decides, --terminal when both are given. Without either, a
// program started with no terminal where a display is available (from a desktop
// launcher) opens a window, one with a terminal runs in it, and one with neither has
// nowhere to run.
Host ChooseHost(bool windowAsked, bool terminalAsked, bool hasTerminal, bool hasDisplay);

// Whether the process has a controlling terminal, and whether DISPLAY or
// WAYLAND_DISPLAY names a display.
bool HasTerminal();
bool HasDisplay();

}  // namespace launcher
