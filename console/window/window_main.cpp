/*
 * Opens the window host, runs the program on it and ends the process through it; only a failed
 * start returns.
 */
#include "window_main.h"

#include <cstdio>
#include <string>

#include "window_host.h"

extern "C" int RunInWindow(const char* programName, console::Program program) {
  console::window::WindowHost host(programName);
  std::string error;
  if (!host.Start(error)) {
    std::fprintf(stderr, "%s: cannot open a window: %s\n", programName, error.c_str());
    return console::kCannotStartStatus;
  }
  program(host);
  host.EndProcess(0);
}
