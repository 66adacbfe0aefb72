// Runs a console program on the controlling terminal.
#pragma once

#include "console_host.h"

namespace console::terminal {

// The controlling terminal, whatever standard input and output are.
constexpr const char* kTerminalPath = "/dev/tty";

// Opens /dev/tty and runs the program on it; the program ends the process itself.
// Without a controlling terminal, or on one that says it cannot move its cursor
// (TERM=dumb), it prints one line on standard error and returns kCannotStartStatus.
int RunOnTerminal(const char* programName, Program program);

}  // namespace console::terminal
