// Raw mode on a tty, for every host whose bytes come over one (the terminal, and the
// door on a tty a BBS gives it).
#pragma once

#include <termios.h>

namespace console::posix {

// Raw mode: no echo, no line editing, no signals or flow control from keys, no output
// processing. The settings found are kept for the way out.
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

}  // namespace console::posix
