#include "run_program.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "command_line.h"
#ifdef __EMSCRIPTEN__
#include "browser_main.h"
#else
#include "host_choice.h"
#include "terminal_main.h"
#include "window_module.h"
#endif

namespace launcher {

namespace {

constexpr std::string_view kVersion = PROGRAM_VERSION;

// Standard output may be a closed pipe or a full disk: that is a failure, not a 0.
int Print(const ProgramInfo& program, std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "%s: cannot write to standard output\n", program.name);
  return kCannotStartStatus;
}

#ifndef __EMSCRIPTEN__
int RefuseNowhere(const ProgramInfo& program) {
  std::fprintf(stderr, "%s: there is no terminal to run in and no display for a window; run %s in a terminal\n",
               program.name, program.name);
  return kCannotStartStatus;
}
#endif

int RefuseArgument(const ProgramInfo& program, std::string_view argument) {
  std::fprintf(stderr, "%s: unknown argument '%.*s'; try '%s --help'\n", program.name,
               static_cast<int>(argument.size()), argument.data(), program.name);
  return kBadArgumentStatus;
}

}  // namespace

int RunProgram(const ProgramInfo& program, int argc, char** argv) {
  const std::span<char* const> arguments(argv, static_cast<std::size_t>(argc));
  const ParsedCommandLine line = ParseCommandLine(arguments.empty() ? arguments : arguments.subspan(1));
  if (line.unknown) return RefuseArgument(program, *line.unknown);
  if (line.options.help) return Print(program, program.usage);
  if (line.options.version) return Print(program, std::string(program.name) + ' ' + std::string(kVersion) + '\n');
#ifdef __EMSCRIPTEN__
  return console::browser::RunInBrowser(program.run);
#else
  const CommandLine& options = line.options;
  switch (ChooseHost(options.window, options.terminal, HasTerminal(), HasDisplay())) {
    case Host::Window: return RunInWindowModule(program);
    case Host::Terminal: return console::terminal::RunOnTerminal(program.name, program.run);
    case Host::None: return RefuseNowhere(program);
  }
  return kCannotStartStatus;
#endif
}

}  // namespace launcher
