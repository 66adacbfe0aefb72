#include "command_line.h"

#include <algorithm>
#include <array>

namespace launcher {

namespace {

struct OptionRow {
  std::string_view name;
  bool CommandLine::*flag;
};

// clang-format off
constexpr std::array kOptions = {
    OptionRow{"--help",    &CommandLine::help},
    OptionRow{"--version", &CommandLine::version},
    OptionRow{"--window",  &CommandLine::window},
    OptionRow{"--terminal", &CommandLine::terminal},
};
// clang-format on

}  // namespace

ParsedCommandLine ParseCommandLine(std::span<char* const> arguments) {
  ParsedCommandLine parsed;
  for (const char* argument : arguments) {
    const std::string_view text(argument);
    const auto row =
        std::find_if(kOptions.begin(), kOptions.end(), [&](const OptionRow& option) { return option.name == text; });
    if (row == kOptions.end()) {
      parsed.unknown = text;
      return parsed;
    }
    parsed.options.*(row->flag) = true;
  }
  return parsed;
}

}  // namespace launcher
