#include "widescroll.h"

#include "console.h"

namespace widescroll {

// Placeholder until the scroller lands.
void RunWidescroll(console::ConsoleHost& host) {
  console::Console screen(host);
  screen.InitConsole();
  screen.EndProgram(0);
}

}  // namespace widescroll
