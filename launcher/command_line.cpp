/*
 * Turns the launcher's arguments into options by looking each word up in two tables, one of plain
 * flags and one of options that take a value. Parsing stops at the first word it can't place and
 * reports it in the result. Whether the value options are allowed is settled only after the last
 * word, so they may stand before --door or after it.
 */
#include "command_line.h"

#include <algorithm>
#include <array>

namespace launcher {

namespace {

struct FlagRow {
  // A pointer to member lets one loop set whichever field the row names.
  std::string_view name;
  bool CommandLine::*flag;
};

// clang-format off
constexpr std::array kFlags = {
    FlagRow{"--help",     &CommandLine::help},
    FlagRow{"--version",  &CommandLine::version},
    FlagRow{"--window",   &CommandLine::window},
    FlagRow{"--terminal", &CommandLine::terminal},
    FlagRow{"--door",     &CommandLine::door},
};
// clang-format on

// The door's options, each with the value that follows it.
struct ValueRow {
  std::string_view name;
  std::optional<std::string_view> CommandLine::*value;
};

// clang-format off
constexpr std::array kValues = {
    ValueRow{"--inbox",   &CommandLine::inbox},
    ValueRow{"--connect", &CommandLine::connect},
    ValueRow{"--idle",    &CommandLine::idle},
};
// clang-format on

constexpr std::string_view kOptionPrefix = "--";

bool IsOptionLike(std::string_view text) { return text.starts_with(kOptionPrefix); }

}  // namespace

ParsedCommandLine ParseCommandLine(std::span<char* const> arguments) {
  ParsedCommandLine parsed;
  CommandLine& options = parsed.options;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string_view text(arguments[at]);
    const bool hasNext = at + 1 < arguments.size();
    const auto flag = std::find_if(kFlags.begin(), kFlags.end(), [&](const FlagRow& row) { return row.name == text; });
    if (flag != kFlags.end()) {
      // A word after --door that starts with "--" is left for the next round: "--door --idle 5"
      // sets no drop file, and idle becomes "5".
      options.*(flag->flag) = true;
      // --door takes the drop file that follows it, if one does.
      if (flag->flag == &CommandLine::door && hasNext && !IsOptionLike(arguments[at + 1]))
        options.dropFile = arguments[++at];
      continue;
    }
    const auto value =
        std::find_if(kValues.begin(), kValues.end(), [&](const ValueRow& row) { return row.name == text; });
    if (value == kValues.end()) {
      parsed.unknown = text;
      return parsed;
    }
    if (!hasNext) {
      parsed.misplaced = text;
      return parsed;
    }
    // The next word is taken whatever it looks like, so "--idle --door" gives idle the value
    // "--door" and sets no flag. A repeated option keeps its last value.
    options.*(value->value) = arguments[++at];
  }
  if (options.door) return parsed;
  // Without --door a value option is misplaced. The first in table order is reported, not the
  // first typed: "--idle 5 --inbox a" names --inbox.
  const auto stray = std::find_if(kValues.begin(), kValues.end(),
                                  [&](const ValueRow& row) { return (options.*(row.value)).has_value(); });
  if (stray != kValues.end()) parsed.misplaced = stray->name;
  return parsed;
}

}  // namespace launcher
