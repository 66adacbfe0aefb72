// The one place that picks the host a program runs on.
#pragma once

#include "console_host.h"

namespace launcher {

struct ProgramInfo {
  const char* name;  // as the user types it, for messages
  console::Program run;
};

// Runs the program on the host the command line and the environment call for and
// returns the exit status for a program that did not end the process itself.
int RunProgram(const ProgramInfo& program, int argc, char** argv);

}  // namespace launcher
