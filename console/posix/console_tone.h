// The Linux console's own tone control, which takes the PC timer's divisor. Its tone
// outlives the process, so the terminal's speaker and the signals' way back both reach it.
#pragma once

namespace console::posix {

// Sounds the tone of the PC timer's `divisor` on `fd`; false where there is no such control.
bool SoundConsoleTone(int fd, long divisor) noexcept;
// Stops the tone on `fd`; one ioctl, safe in a signal handler.
void SilenceConsoleTone(int fd) noexcept;

}  // namespace console::posix
