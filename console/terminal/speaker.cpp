#include "speaker.h"

#include <sys/ioctl.h>

#include <cmath>
#ifdef __linux__
#include <linux/kd.h>
#endif

#include "control_sequences.h"
#include "pc_timer.h"

namespace console::terminal {

namespace sequences = ansi::sequences;

namespace {

// The console's tone control takes the PC timer's divisor; 0 is silence.
constexpr long kSilentDivisor = 0;

bool SoundConsole(int fd, long divisor) noexcept {
#ifdef __linux__
  return ioctl(fd, KIOCSOUND, divisor) == 0;
#else
  (void)fd;
  (void)divisor;
  return false;
#endif
}

}  // namespace

Speaker::Speaker(int ttyFd, const ansi::TerminalProfile& profile) : fd_(ttyFd), console_(profile.consoleTone) {}

std::string_view Speaker::StartTone(double hz) {
  const bool wasSounding = sounding_;
  sounding_ = true;
  if (console_ && hz > 0 && SoundConsole(fd_, std::lround(kPcTimerClockHz / hz))) return {};
  return wasSounding ? std::string_view{} : sequences::kBell;
}

void Speaker::StopTone() {
  Silence();
  sounding_ = false;
}

void Speaker::Silence() const {
  if (console_ && sounding_) SilenceConsoleTone(fd_);
}

std::string_view Speaker::Bell() const { return sequences::kBell; }

void SilenceConsoleTone(int fd) noexcept { SoundConsole(fd, kSilentDivisor); }

}  // namespace console::terminal
