/*
 * Prepares console and cursor, then runs the kind menu, which returns only on Esc; EndProgram then
 * ends the process.
 */
#include "generator.h"

namespace appgen {

Generator::Generator(console::ConsoleHost& host) : Screen(host), Cursor(Screen) {}

void Generator::Run() {
  Screen.InitConsole();
  Cursor.Initialise();
  UpperOnly = false;
  QuitRequested = false;
  RunKindMenu();
  Screen.EndProgram(0);
}

void RunAppgen(console::ConsoleHost& host) {
  Generator generator(host);
  generator.Run();
}

}  // namespace appgen
