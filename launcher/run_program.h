// The one place that picks the host a program runs on.
#pragma once

#include "console_host.h"

namespace launcher {

struct ProgramInfo {
  const char* name;  // as the user types it, for messages
  console::Program run;
  const char* usage;               // what --help prints: the program, its keys, its files, its exit statuses
  const char* doorNote = nullptr;  // what a door's caller reads before the program starts, or null
};

// Exit statuses of the command line itself, beside the program's own.
constexpr int kBadArgumentStatus = 2;
using console::kCannotStartStatus;

// Answers --help and --version, refuses any other argument, or runs the program on
// the host the environment calls for; returns the exit status for a program that did
// not end the process itself.
int RunProgram(const ProgramInfo& program, int argc, char** argv);

}  // namespace launcher
