/*
 * Takes a program from its arguments to an exit status. The arguments are parsed once, and a
 * refusal or an answer to --help or --version ends the run there. Otherwise the browser build goes
 * straight to its one host, while other builds try --door first and then let ChooseHost decide.
 * Print and the Refuse functions return the status to exit with, so RunProgram passes their
 * results straight on.
 */
#include "run_program.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "command_line.h"
#ifdef __EMSCRIPTEN__
#include "browser_main.h"
#else
#include "break_before_host.h"
#include "door_main.h"
#include "host_choice.h"
#include "terminal_main.h"
#include "window_module.h"
#endif

namespace launcher {

namespace {

constexpr std::string_view kVersion = PROGRAM_VERSION;

// Standard output may be a closed pipe or a full disk: that is a failure, not a 0.
int Print(const ProgramInfo& program, std::string_view text) {
  // fwrite may only fill the buffer, so a full disk can first show at the flush; both must
  // succeed.
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "%s: cannot write to standard output\n", program.name);
  return kCannotStartStatus;
}

int RefuseMisplaced(const ProgramInfo& program, std::string_view option) {
  std::fprintf(stderr, "%s: '%.*s' needs %s; try '%s --help'\n", program.name, static_cast<int>(option.size()),
               option.data(), option == "--door" ? "--door" : "a value and --door", program.name);
  return kBadArgumentStatus;
}

int RefuseArgument(const ProgramInfo& program, std::string_view argument) {
  // The precision bounds the read, since a string_view need not end in a zero byte.
  std::fprintf(stderr, "%s: unknown argument '%.*s'; try '%s --help'\n", program.name,
               static_cast<int>(argument.size()), argument.data(), program.name);
  return kBadArgumentStatus;
}

#ifndef __EMSCRIPTEN__
int RefuseNowhere(const ProgramInfo& program) {
  std::fprintf(stderr, "%s: there is no terminal to run in and no display for a window; run %s in a terminal\n",
               program.name, program.name);
  return kCannotStartStatus;
}

// Minutes may have a fraction; anything but a number above 0 is refused.
std::optional<double> IdleMinutes(std::string_view text) {
  // strtod needs a terminated string, which a string_view does not promise.
  const std::string number(text);
  char* end = nullptr;
  const double minutes = std::strtod(number.c_str(), &end);
  // The whole text must be consumed: '1.5' passes, '5m' is refused at the m. The negated
  // comparison also refuses NaN, which minutes <= 0 would let through.
  if (number.empty() || *end != '\0' || !(minutes > 0)) return std::nullopt;
  return minutes;
}

// Options not given keep DoorCommand's own defaults. A bad --idle returns before the door host is
// started.
int RunAsDoor(const ProgramInfo& program, const CommandLine& options) {
  console::door::DoorCommand command;
  command.programName = program.name;
  command.run = program.run;
  command.note = program.doorNote;
  if (options.dropFile) command.dropFile = std::string(*options.dropFile);
  if (options.inbox) command.inbox = std::string(*options.inbox);
  if (options.connect) command.connect = std::string(*options.connect);
  if (options.idle) {
    const std::optional<double> minutes = IdleMinutes(*options.idle);
    if (!minutes) {
      std::fprintf(stderr, "%s: --idle takes minutes, a number above 0, not '%s'\n", program.name,
                   std::string(*options.idle).c_str());
      return kBadArgumentStatus;
    }
    command.idleMinutes = *minutes;
  }
  return console::door::RunAsDoor(command);
}
#endif

}  // namespace

int RunProgram(const ProgramInfo& program, int argc, char** argv) {
#ifndef __EMSCRIPTEN__
  console::posix::EndOnBreakBeforeAnyHost();
#endif
  const std::span<char* const> arguments(argv, static_cast<std::size_t>(argc));
  // Drops the program's name. With argc 0 there is none, and subspan(1) of an empty span is
  // undefined, so the empty span is passed as it is.
  const ParsedCommandLine line = ParseCommandLine(arguments.empty() ? arguments : arguments.subspan(1));
  // Refusals come before answers: --help beside an unknown argument prints no usage and returns 2.
  if (line.unknown) return RefuseArgument(program, *line.unknown);
  if (line.misplaced) return RefuseMisplaced(program, *line.misplaced);
  if (line.options.help) return Print(program, program.usage);
  if (line.options.version) return Print(program, std::string(program.name) + ' ' + std::string(kVersion) + '\n');
#ifdef __EMSCRIPTEN__
  return console::browser::RunInBrowser(program.run);
#else
  const CommandLine& options = line.options;
  if (options.door) return RunAsDoor(program, options);
  switch (ChooseHost(options.window, options.terminal, HasTerminal(), HasDisplay())) {
    case Host::Window: return RunInWindowModule(program);
    case Host::Terminal: return console::terminal::RunOnTerminal(program.name, program.run);
    case Host::None: return RefuseNowhere(program);
  }
  // Reached only by a Host value outside the enumerators, as each of those returns above.
  return kCannotStartStatus;
#endif
}

}  // namespace launcher
