#include "terminal_main.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "terminal_host.h"

namespace console::terminal {

namespace {

constexpr const char* kTerminalPath = "/dev/tty";

}  // namespace

int RunOnTerminal(const char* programName, Program program) {
  // The controlling terminal, not standard output, which stays free for the
  // run-time error report.
  const int tty = open(kTerminalPath, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) {
    std::fprintf(stderr, "%s: cannot open the terminal %s: %s; run %s in a terminal\n", programName, kTerminalPath,
                 std::strerror(errno), programName);
    return 1;
  }
  TerminalHost host(tty, std::getenv("TERM"), std::getenv("COLORTERM"));
  // clang-format off
  if (const int error = host.Start()) {
    std::fprintf(stderr, "%s: cannot set up the terminal %s: %s\n", programName, kTerminalPath, std::strerror(error));
    return 1;
  }
  // clang-format on
  program(host);
  host.Release();
  return 0;
}

}  // namespace console::terminal
