// A program started on a new pseudo-terminal the way a job-control shell starts it:
// a session leader owns the terminal as its controlling terminal and runs the program
// in its own foreground process group (so stop signals act as they do under a shell).
// The program's standard output and error are pipes, apart from the terminal.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rig {

struct TerminalSize {
  int columns = 80;
  int rows = 25;
};

// Variables to set (a value) or remove (no value) on top of the rig's own environment.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

struct LaunchOptions {
  std::vector<std::string> argv{};
  TerminalSize size{};
  EnvironmentChanges environment{};
  // What the terminal already shows when the program starts, such as a shell's lines.
  std::string shownBefore{};
  // How long the terminal's replies to the program's queries take to reach it: the
  // round trip of a slow link such as a remote login.
  std::chrono::milliseconds replyDelay{0};
};

// How the program changed state, as waitpid reports it.
struct ProcessEvent {
  enum class Kind { Exited, Killed, Stopped, Continued };
  Kind kind = Kind::Exited;
  int value = 0;  // exit status or signal number
};

// The environment a program gets: the test's own, with TERM=xterm-256color and without
// the variables that name a particular terminal, then `changes` applied.
std::vector<std::string> ProgramEnvironment(const EnvironmentChanges& changes);

// argv and envp for execve; the pointers live as long as `strings` is unchanged.
std::vector<char*> NullTerminatedPointers(std::vector<std::string>& strings);

class PtyProcess {
 public:
  explicit PtyProcess(const LaunchOptions& options);  // throws std::runtime_error
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;
  ~PtyProcess();  // kills a program still running and reaps it

  int Master() const { return master_; }
  int Slave() const { return slave_; }
  int StandardOutput() const { return stdout_; }
  int StandardError() const { return stderr_; }
  // Readable when the session leader reports a ProcessEvent.
  int EventPipe() const { return events_; }
  pid_t ProgramId() const { return program_; }
  // The terminal settings before the program started.
  const termios& InitialSettings() const { return initialSettings_; }

  // Reads one reported event; call only when EventPipe() is readable.
  std::optional<ProcessEvent> ReadEvent();
  // What the ended program used (peak resident size and the rest), as wait4 reported it
  // to the session leader; empty while the program runs. On Linux ru_maxrss is in KiB.
  const std::optional<rusage>& ProgramUsage() const { return usage_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  int stdout_ = -1;
  int stderr_ = -1;
  int events_ = -1;
  pid_t leader_ = -1;
  pid_t program_ = -1;
  termios initialSettings_{};
  bool ended_ = false;
  std::optional<rusage> usage_;
};

}  // namespace rig
