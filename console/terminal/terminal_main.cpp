#include "terminal_main.h"

#include <cstdio>

namespace console::terminal {

// Placeholder until the terminal host lands.
int RunOnTerminal(const char* programName, Program) {
  std::fprintf(stderr, "%s: the terminal host is not built yet\n", programName);
  return 1;
}

}  // namespace console::terminal
