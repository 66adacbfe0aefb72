#include "generator.h"

namespace appgen {

namespace {

constexpr std::uint8_t kCtrlS = 19;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kAltSScanCode = 31;

}  // namespace

// Both ways out end the program, so this returns only for any other code.
void Generator::CheckQuitKeys() {
  if (QuitRequested != 1) return;
  if (LastKey == kEscape) {
    ShowExitScreen();
  } else if (LastKey == kAltSScanCode || LastKey == kCtrlS) {
    SaveApplication();
  }
}

}  // namespace appgen
