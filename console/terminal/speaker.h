// The PC speaker on a terminal: on the Linux console a real tone through its tone
// control; elsewhere the terminal bell, once when a tone starts.
#pragma once

#include <string_view>

#include "terminal_profile.h"

namespace console::terminal {

class Speaker {
 public:
  // `ttyFd` sounds the tone where the profile says it is the Linux console.
  Speaker(int ttyFd, const ansi::TerminalProfile& profile);

  // Each returns the bytes to send to the terminal (a bell), or nothing when the
  // console sounds the tone itself.
  std::string_view StartTone(double hz);
  void StopTone();
  std::string_view Bell() const;
  // The way back: a tone still sounding stops, for a stop or for good.
  void Silence() const;

 private:
  int fd_;
  bool console_ = false;
  bool sounding_ = false;
};

}  // namespace console::terminal
