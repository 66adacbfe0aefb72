#include "generator.h"

namespace appgen {

// Placeholder until the field editors land.
void Generator::CheckQuitKeys() {
  if (QuitRequested != 1) return;
  if (LastKey == 27) ShowExitScreen();
  if (LastKey == 31 || LastKey == 19) SaveApplication();
}

}  // namespace appgen
