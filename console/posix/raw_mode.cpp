/*
 * Enter keeps the settings it found and a raw copy derived from them; Reenter and Restore apply
 * one or the other, and do nothing while fd_ is negative.
 */
#include "raw_mode.h"

#include <cerrno>

namespace console::posix {

termios MakeRaw(const termios& found) {
  termios raw = found;
  // Ctrl-S, Ctrl-Q, Ctrl-C, Ctrl-Z and Ctrl-\ reach the program as bytes.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  // Without OPOST a line feed no longer brings a carriage return with it.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // A blocking read returns as soon as one byte is there, with no timer.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

int RawMode::Enter(int fd) {
  if (tcgetattr(fd, &found_) != 0) return errno;
  raw_ = MakeRaw(found_);
  if (tcsetattr(fd, TCSANOW, &raw_) != 0) return errno;
  fd_ = fd;
  return 0;
}

void RawMode::Reenter() const {
  if (fd_ >= 0) tcsetattr(fd_, TCSANOW, &raw_);
}

void RawMode::Restore() const {
  if (fd_ >= 0) tcsetattr(fd_, TCSANOW, &found_);
}

}  // namespace console::posix
