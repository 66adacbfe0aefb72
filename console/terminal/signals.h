// The signals the terminal host listens to. Handlers only record: the break flag
// gets its one store and a byte goes into a self-pipe; the program's thread reads
// the pipe and does the work. Fatal signals put the terminal back with prebuilt
// bytes and the termios found, then take their default action.
#pragma once

#include <signal.h>
#include <termios.h>

#include <atomic>
#include <string_view>
#include <vector>

namespace console::terminal {

// clang-format off
enum class SignalEvent : char {
  Break = 'b',     // SIGINT, SIGTERM, SIGHUP, SIGQUIT
  Resize = 'w',    // SIGWINCH
  Stop = 't',      // SIGTSTP
  Continue = 'c',  // SIGCONT
};
// clang-format on

// Only one may be installed at a time: the handlers reach it through static state.
class SignalRecorder {
 public:
  SignalRecorder() = default;
  SignalRecorder(const SignalRecorder&) = delete;
  SignalRecorder& operator=(const SignalRecorder&) = delete;
  ~SignalRecorder() { Uninstall(); }

  // Returns 0 or the errno of the failure; a failure leaves nothing installed.
  int Install();
  // Gives every signal its disposition from before Install back.
  void Uninstall();

  int EventFd() const;
  // A break signal stores true into *flag from now on.
  void SetBreakFlag(std::atomic<bool>* flag);
  // The events recorded since the last call, oldest first.
  std::vector<SignalEvent> TakeEvents();

  // What a fatal signal writes to `fd` and the termios it restores, before the
  // default action. Replaced whenever the modes change; Disarm when released.
  void ArmEmergencyRestore(int fd, const termios& found, std::string_view restore);
  void DisarmEmergencyRestore();

  // A stop from outside: the terminal has been given back; stop now as SIGTSTP would.
  void StopProcess();

  struct SavedDisposition {
    int signal;
    struct sigaction action;
  };

 private:
  bool installed_ = false;
  std::vector<SavedDisposition> saved_;
};

}  // namespace console::terminal
