// The PC speaker on a terminal: on the Linux console a real tone through its tone
// control; elsewhere the terminal bell, once when a tone starts.
#pragma once

#include <string_view>

namespace console::terminal {

class Speaker {
 public:
  // Finds out whether `ttyFd` is a Linux virtual console.
  explicit Speaker(int ttyFd);

  // Each returns the bytes to send to the terminal (a bell), or nothing when the
  // console sounds the tone itself.
  std::string_view StartTone(double hz);
  void StopTone();
  std::string_view Bell() const;

 private:
  int fd_;
  bool console_ = false;
  bool sounding_ = false;
};

}  // namespace console::terminal
