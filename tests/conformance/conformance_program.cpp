// conformance_program <scenario> [what the launcher reads]: runs one scenario of the
// conformance suite on the host the launcher picks, as a program's own main would.
#include <cstdio>
#include <vector>

#include "run_program.h"
#include "scenarios.h"

namespace {

constexpr char kUsage[] = "usage: conformance_program page|keys|tone|commit|discard|end|report\n";

}  // namespace

int main(int argc, char** argv) {
  const console::Program scenario = argc > 1 ? conformance::ScenarioNamed(argv[1]) : nullptr;
  if (scenario == nullptr) {
    std::fputs(kUsage, stderr);
    return launcher::kBadArgumentStatus;
  }
  // The launcher gets the command line without the scenario's name.
  std::vector<char*> launcherArguments{argv[0]};
  launcherArguments.insert(launcherArguments.end(), argv + 2, argv + argc);
  launcherArguments.push_back(nullptr);
  launcher::ProgramInfo program{};
  program.name = "conformance_program";
  program.run = scenario;
  program.usage = kUsage;
  return launcher::RunProgram(program, argc - 1, launcherArguments.data());
}
