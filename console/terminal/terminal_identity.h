// What the tty and the process environment say the terminal is, for its profile.
#pragma once

#include "terminal_profile.h"

namespace console::terminal {

// TERM, COLORTERM, TMUX, STY and KONSOLE_VERSION as the process has them.
ansi::TerminalEnvironment ReadTerminalEnvironment();

// Whether `fd` is a Linux virtual console (KDGETMODE answers); false for -1.
bool IsVirtualConsole(int fd);

}  // namespace console::terminal
