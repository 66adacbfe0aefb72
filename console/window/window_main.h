// The window host's way in. The host is a shared module of its own, linked to SDL, that
// the launcher loads only when a program is to run in a window: the programs themselves
// need no SDL to run in a terminal.
#pragma once

#include "console_host.h"

namespace console::window {

// The entry point's symbol, of type RunInWindowEntry.
constexpr const char* kEntryName = "RunInWindow";

using RunInWindowEntry = int (*)(const char* programName, Program program);

}  // namespace console::window

// Opens the window and runs the program in it; the program ends the process itself.
// Without a window to be had it prints one line on standard error and returns
// console::kCannotStartStatus. The module's one exported symbol.
extern "C" __attribute__((visibility("default"))) int RunInWindow(const char* programName, console::Program program);
