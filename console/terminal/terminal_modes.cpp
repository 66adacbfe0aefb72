#include "terminal_modes.h"

#include <cerrno>

namespace console::terminal {

std::string_view ModeList::Switch(std::string_view enter, std::string_view leave) {
  modes_.push_back(Mode{std::string(enter), std::string(leave)});
  return modes_.back().enter;
}

std::string ModeList::LeaveAll() const {
  std::string out;
  for (auto mode = modes_.rbegin(); mode != modes_.rend(); ++mode) out += mode->leave;
  return out;
}

std::string ModeList::EnterAll() const {
  std::string out;
  for (const Mode& mode : modes_) out += mode.enter;
  return out;
}

termios MakeRaw(const termios& found) {
  termios raw = found;
  // Ctrl-S, Ctrl-Q, Ctrl-C, Ctrl-Z and Ctrl-\ reach the program as bytes.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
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

}  // namespace console::terminal
