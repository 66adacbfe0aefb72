#include "generator.h"
#include "key_codes.h"

namespace appgen {

// Both ways out end the program, so this returns only for any other code.
void Generator::CheckQuitKeys() {
  if (!QuitRequested) return;
  if (LastKey == console::kKeyEscape) {
    ShowExitScreen();
  } else if (LastKey == console::kScanAltS || LastKey == console::kKeyCtrlS) {
    SaveApplication();
  }
}

}  // namespace appgen
