// The signals the window host listens to, by the rules every host on a POSIX system
// keeps (../posix/ending_signals.h). A break signal stores into the break flag, as
// Ctrl-Break does, and wakes the window's event wait: its handler writes a byte into a
// pipe, and a thread of its own turns each byte into an SDL event. A fatal signal removes
// the unfinished file and ends the process as it would have.
#pragma once

#include <atomic>
#include <cstdint>

namespace console::window {

class WindowSignals {
 public:
  // Installs the handlers, before SDL starts, so that SDL's own for SIGINT and SIGTERM
  // stay out. Returns 0 or the errno of the failure. Only one may be installed: the
  // handlers reach it through static state, and it stays for the process's life.
  int Install();
  // Starts turning break signals into events, once SDL's events run; a signal that came
  // before waits in the pipe.
  void StartEvents();
  std::uint32_t BreakEventType() const { return breakEvent_; }
  // A break signal stores true into *flag from now on; none stores nothing.
  void SetBreakFlag(std::atomic<bool>* flag);

 private:
  std::uint32_t breakEvent_ = 0;
};

}  // namespace console::window
