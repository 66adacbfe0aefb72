// The terminal's state while a program runs: raw input and output, and the list of
// modes switched on, each with the bytes that switch it off again.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

namespace console::terminal {

// Every mode switched on pushes its own undo; the way out runs them in reverse.
class ModeList {
 public:
  // Records a mode; returns `enter` for the caller to send.
  std::string_view Switch(std::string_view enter, std::string_view leave);
  // The bytes that switch every mode off, the last one switched on first.
  std::string LeaveAll() const;
  // The bytes that switch every mode on again, in the order they were first switched.
  std::string EnterAll() const;
  void Clear() { modes_.clear(); }

 private:
  struct Mode {
    std::string enter;
    std::string leave;
  };
  std::vector<Mode> modes_;
};

// Raw mode on the terminal: no echo, no line editing, no signals or flow control
// from keys, no output processing. The settings found are kept for the way out.
class RawMode {
 public:
  // Returns 0 or the errno of the failure.
  int Enter(int fd);
  // Back to raw after someone else had the terminal (a stop and continue).
  void Reenter() const;
  void Restore() const;
  const termios& Found() const { return found_; }

 private:
  termios found_{};
  termios raw_{};
  int fd_ = -1;
};

// The raw settings made from the ones found; kept apart so tests can check them.
termios MakeRaw(const termios& found);

}  // namespace console::terminal
