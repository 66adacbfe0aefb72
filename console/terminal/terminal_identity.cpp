/*
 * Gathers the raw evidence for a terminal profile from the environment and the tty.
 */
#include "terminal_identity.h"

#include <sys/ioctl.h>

#include <cstdlib>
#ifdef __linux__
#include <linux/kd.h>
#endif

namespace console::terminal {

ansi::TerminalEnvironment ReadTerminalEnvironment() {
  // An unset variable is passed on as a null pointer.
  return ansi::TerminalEnvironment{std::getenv("TERM"), std::getenv("COLORTERM"), std::getenv("TMUX"),
                                   std::getenv("STY"), std::getenv("KONSOLE_VERSION")};
}

bool IsVirtualConsole(int fd) {
#ifdef __linux__
  int mode = 0;
  // The mode itself is ignored; only the ioctl's success counts.
  return fd >= 0 && ioctl(fd, KDGETMODE, &mode) == 0;
#else
  (void)fd;
  return false;
#endif
}

}  // namespace console::terminal
