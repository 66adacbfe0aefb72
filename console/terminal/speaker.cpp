#include "speaker.h"

#include <sys/ioctl.h>

#include <cmath>
#ifdef __linux__
#include <linux/kd.h>
#endif

#include "control_sequences.h"

namespace console::terminal {

namespace {

// The PC timer's clock; the console's tone control takes the timer's divisor.
constexpr double kTimerClockHz = 1193181.0;

bool IsVirtualConsole(int fd) {
#ifdef __linux__
  int mode = 0;
  return ioctl(fd, KDGETMODE, &mode) == 0;
#else
  (void)fd;
  return false;
#endif
}

bool SoundConsole(int fd, long divisor) {
#ifdef __linux__
  return ioctl(fd, KIOCSOUND, divisor) == 0;
#else
  (void)fd;
  (void)divisor;
  return false;
#endif
}

}  // namespace

Speaker::Speaker(int ttyFd) : fd_(ttyFd), console_(IsVirtualConsole(ttyFd)) {}

std::string_view Speaker::StartTone(double hz) {
  const bool wasSounding = sounding_;
  sounding_ = true;
  if (console_ && hz > 0 && SoundConsole(fd_, std::lround(kTimerClockHz / hz))) return {};
  return wasSounding ? std::string_view{} : sequences::kBell;
}

void Speaker::StopTone() {
  if (console_ && sounding_) SoundConsole(fd_, 0);
  sounding_ = false;
}

std::string_view Speaker::Bell() const { return sequences::kBell; }

}  // namespace console::terminal
