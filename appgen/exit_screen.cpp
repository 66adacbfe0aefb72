#include "generator.h"

namespace appgen {

// Placeholder until the exit picture lands.
void Generator::ShowExitScreen() {
  Screen.ClearScreen();
  Screen.GotoXY(1, 15);
  Screen.EndProgram(0);
}

}  // namespace appgen
