#include "terminal_main.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "terminal_host.h"
#include "terminal_identity.h"

namespace console::terminal {

int RunOnTerminal(const char* programName, Program program) {
  const ansi::TerminalEnvironment environment = ReadTerminalEnvironment();
  // Told by TERM alone, before the terminal is opened. With TERM unset the terminal is
  // taken to be one that can.
  if (!ansi::DetectProfile(environment, false).showsPages) {
    std::fprintf(stderr,
                 "%s: this terminal (TERM=%s) cannot show a full-screen program; run %s in a terminal emulator\n",
                 programName, environment.term, programName);
    return kCannotStartStatus;
  }
  // The controlling terminal, not standard output, which stays free for the
  // run-time error report.
  const int tty = open(kTerminalPath, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) {
    std::fprintf(stderr, "%s: cannot open the terminal %s: %s; run %s in a terminal\n", programName, kTerminalPath,
                 std::strerror(errno), programName);
    return kCannotStartStatus;
  }
  TerminalHost host(tty, ansi::DetectProfile(environment, IsVirtualConsole(tty)));
  // clang-format off
  if (const int error = host.Start()) {
    std::fprintf(stderr, "%s: cannot set up the terminal %s: %s\n", programName, kTerminalPath, std::strerror(error));
    return kCannotStartStatus;
  }
  // clang-format on
  program(host);
  host.Release();
  return 0;
}

}  // namespace console::terminal
