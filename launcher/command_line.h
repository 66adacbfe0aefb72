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
  bool door = false;
  std::optional<std::string_view> dropFile;  // --door's argument, where one follows
  std::optional<std::string_view> inbox;
  std::optional<std::string_view> connect;
  std::optional<std::string_view> idle;
};

struct ParsedCommandLine {
  CommandLine options;
  std::optional<std::string_view> unknown;  // the first argument that is none of the options
  // An option that must have a value and has none, or a door option without --door.
  std::optional<std::string_view> misplaced;
};

// The arguments after the program's name.
ParsedCommandLine ParseCommandLine(std::span<char* const> arguments);

}  // namespace launcher
