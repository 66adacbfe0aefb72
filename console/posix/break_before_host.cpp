/*
 * Points the break signals at one handler that ends the process directly.
 */
#include "break_before_host.h"

#include <signal.h>
#include <unistd.h>

#include "console.h"
#include "ending_signals.h"

namespace console::posix {

namespace {

// _exit may be called in a signal handler; exit, which runs atexit functions, may not.
void EndWithTheBreakStatus(int) { _exit(kExitCodeAfterBreak); }

}  // namespace

void EndOnBreakBeforeAnyHost() {
  struct sigaction action {};
  action.sa_handler = &EndWithTheBreakStatus;
  sigemptyset(&action.sa_mask);
  for (int signal : kBreakSignals) sigaction(signal, &action, nullptr);
}

}  // namespace console::posix
