// The signals the hosts on a tty or a link listen to (the terminal, the door). Handlers
// only record: the break flag gets its one store and a byte goes into a self-pipe; the
// program's thread reads the pipe and does the work. Every signal whose default action
// ends the process puts the terminal back with prebuilt bytes and the termios found,
// then takes its default action. SIGPIPE is ignored, so that a write to a reader that
// has gone fails and is reported like any other write failure. SIGTTIN and SIGTTOU sent
// from outside while the program has the terminal are stops like SIGTSTP; sent by the
// kernel to a program in the background, they stop it at once, as they would by default.
#pragma once

#include <signal.h>
#include <termios.h>

#include <atomic>
#include <string_view>
#include <vector>

namespace console::posix {

// clang-format off
enum class SignalEvent : char {
  Break = 'b',     // SIGINT, SIGTERM, SIGHUP, SIGQUIT
  Resize = 'w',    // SIGWINCH
  Stop = 't',      // SIGTSTP, and SIGTTIN or SIGTTOU in the foreground
  Continue = 'c',  // SIGCONT
};
// clang-format on

// What a fatal signal puts back before its default action.
struct EmergencyRestore {
  int fd = -1;  // the terminal
  termios settings{};
  std::string_view bytes;           // copied when armed
  bool silenceConsoleTone = false;  // the Linux console's tone outlives the process
};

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

  // What a fatal signal restores, before the default action. Replaced, inside a Hold,
  // whenever what the terminal shows changes; disarmed, in the same Hold, once the
  // terminal has been given back. The fatal signals
  // keep their handlers all the same, and so do the break signals: a signal that
  // comes while the program ends never decides how it ends.
  void ArmEmergencyRestore(const EmergencyRestore& restore);
  void DisarmEmergencyRestore();

  // A stop from outside: the terminal has been given back; stop now as SIGTSTP would.
  void StopProcess();

  // Holds back every signal that restores the terminal while it lives, so that a change
  // to the terminal and the emergency restore's record of it happen as one: the restore
  // then never undoes what was not done, nor undoes twice what was.
  class Hold {
   public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    sigset_t before_{};
  };

  struct SavedDisposition {
    int signal;
    struct sigaction action;
  };

 private:
  bool installed_ = false;
  std::vector<SavedDisposition> saved_;
};

}  // namespace console::posix
