/*
 * Tries the console tone first and falls back to a bell, with sounding_ carrying the state between
 * calls.
 */
#include "speaker.h"

#include <cmath>

#include "console_tone.h"
#include "control_sequences.h"
#include "pc_timer.h"

namespace console::terminal {

namespace sequences = ansi::sequences;

Speaker::Speaker(int ttyFd, const ansi::TerminalProfile& profile) : fd_(ttyFd), console_(profile.consoleTone) {}

std::string_view Speaker::StartTone(double hz) {
  const bool wasSounding = sounding_;
  sounding_ = true;
  // The tone is passed as a clock divisor, so hz must be above zero.
  if (console_ && hz > 0 && posix::SoundConsoleTone(fd_, std::lround(kPcTimerClockHz / hz))) return {};
  return wasSounding ? std::string_view{} : sequences::kBell;
}

void Speaker::StopTone() {
  // Silence checks sounding_, so it must run before the flag clears.
  Silence();
  sounding_ = false;
}

void Speaker::Silence() const {
  if (console_ && sounding_) posix::SilenceConsoleTone(fd_);
}

std::string_view Speaker::Bell() const { return sequences::kBell; }

}  // namespace console::terminal
