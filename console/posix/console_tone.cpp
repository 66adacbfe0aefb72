#include "console_tone.h"

#include <sys/ioctl.h>
#ifdef __linux__
#include <linux/kd.h>
#endif

namespace console::posix {

namespace {

// The console's tone control takes the PC timer's divisor; 0 is silence.
constexpr long kSilentDivisor = 0;

}  // namespace

bool SoundConsoleTone(int fd, long divisor) noexcept {
#ifdef __linux__
  return ioctl(fd, KIOCSOUND, divisor) == 0;
#else
  (void)fd;
  (void)divisor;
  return false;
#endif
}

void SilenceConsoleTone(int fd) noexcept { SoundConsoleTone(fd, kSilentDivisor); }

}  // namespace console::posix
