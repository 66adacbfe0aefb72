#include "run_program.h"

#include "terminal_main.h"

namespace launcher {

int RunProgram(const ProgramInfo& program, int /*argc*/, char** /*argv*/) {
  return console::terminal::RunOnTerminal(program.name, program.run);
}

}  // namespace launcher
