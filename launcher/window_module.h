// Runs a program in the window host, a shared module loaded only now, so that a program
// run in a terminal needs no SDL at all.
#pragma once

#include "run_program.h"

namespace launcher {

// The module is looked for beside the program, then where it is installed. Without it,
// or without SDL, one line on standard error says so and the result is
// kCannotStartStatus.
int RunInWindowModule(const ProgramInfo& program);

}  // namespace launcher
