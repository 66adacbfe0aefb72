// The command line every program takes: a few options, each a row of one table.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace launcher {

struct CommandLine {
  bool help = false;
  bool version = false;
  bool window = false;
  bool terminal = false;
};

struct ParsedCommandLine {
  CommandLine options;
  std::optional<std::string_view> unknown;  // the first argument that is none of the options
};

// The arguments after the program's name.
ParsedCommandLine ParseCommandLine(std::span<char* const> arguments);

}  // namespace launcher
