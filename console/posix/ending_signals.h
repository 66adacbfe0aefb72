// How every host on a POSIX system sorts the signals whose default action ends the
// process: the break signals ask the program to stop, as Ctrl-Break does, and it ends
// with its break status; the fatal ones end it as they would have, once the host has put
// back what it must (the unfinished file above all). SIGPIPE is ignored, so that a write
// to a reader that has gone fails like any other write, and SIGKILL cannot be caught.
#pragma once

#include <signal.h>

#include <array>

namespace console::posix {

inline constexpr std::array kBreakSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The fatal signals of fixed number; the real-time ones, SIGRTMIN to SIGRTMAX, are fatal
// too, their numbers known only at run time.
inline constexpr std::array kFatalSignals = {
    SIGSEGV, SIGBUS,    SIGFPE,  SIGILL,  SIGABRT,   SIGTRAP, SIGSYS, SIGXCPU,
    SIGXFSZ, SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,
#ifdef __linux__
    SIGPWR,  SIGSTKFLT,
#endif
};

// Calls `each` with every fatal signal, the real-time ones too, and returns the first
// error it returns, or 0.
template <typename Each>
int ForEachFatalSignal(Each each) {
  for (int signal : kFatalSignals)
    if (int error = each(signal)) return error;
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
    if (int error = each(signal)) return error;
  return 0;
}

}  // namespace console::posix
