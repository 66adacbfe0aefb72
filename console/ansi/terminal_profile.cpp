#include "terminal_profile.h"

#include <array>
#include <string_view>

namespace console::ansi {

namespace {

constexpr std::string_view kLinuxConsoleTerm = "linux";
constexpr std::string_view kTmuxTermPrefix = "tmux";
constexpr std::string_view kScreenTermPrefix = "screen";
constexpr std::array<std::string_view, 2> kTrueColourWords = {"truecolor", "24bit"};
// Terminals older than the VT102 and VT220: no character editing in a row, no bce.
constexpr std::array<std::string_view, 3> kPlainTermPrefixes = {"dumb", "vt52", "vt100"};

std::string_view Text(const char* value) { return value != nullptr ? std::string_view(value) : std::string_view(); }

bool IsSet(const char* value) { return !Text(value).empty(); }

bool PromisesTrueColour(const TerminalEnvironment& environment) {
  for (std::string_view word : kTrueColourWords)
    if (Text(environment.colorterm).find(word) != std::string_view::npos) return true;
  return false;
}

// GNU screen passes on 16 colours, whatever COLORTERM says outside it. Inside tmux
// TERM may name screen too (tmux's old default), so TERM alone counts only without TMUX.
bool ScreenInBetween(const TerminalEnvironment& environment) {
  return IsSet(environment.sty) || (Text(environment.term).starts_with(kScreenTermPrefix) && !IsSet(environment.tmux));
}

Multiplexer MultiplexerIn(const TerminalEnvironment& environment) {
  if (IsSet(environment.tmux)) return Multiplexer::Tmux;
  if (ScreenInBetween(environment)) return Multiplexer::Screen;
  if (Text(environment.term).starts_with(kTmuxTermPrefix)) return Multiplexer::Tmux;  // tmux at the far end
  return Multiplexer::None;
}

ColourScheme ColoursFor(const TerminalEnvironment& environment, bool linuxConsole) {
  if (linuxConsole) return ColourScheme::Linux16;
  if (!ScreenInBetween(environment) && PromisesTrueColour(environment)) return ColourScheme::TrueColour;
  return ColourScheme::Standard16;
}

bool IsPlainTerminal(const TerminalEnvironment& environment) {
  for (std::string_view prefix : kPlainTermPrefixes)
    if (Text(environment.term).starts_with(prefix)) return true;
  return false;
}

}  // namespace

TerminalProfile DetectProfile(const TerminalEnvironment& environment, bool virtualConsole) {
  TerminalProfile profile;
  profile.linuxConsole = Text(environment.term) == kLinuxConsoleTerm || virtualConsole;
  profile.colours = ColoursFor(environment, profile.linuxConsole);
  profile.multiplexer = MultiplexerIn(environment);
  const bool plain = IsPlainTerminal(environment);
  // GNU screen erases with the default background unless told otherwise.
  profile.erasesWithBackground = !plain && profile.multiplexer != Multiplexer::Screen;
  profile.editsCharactersInRow = !plain;
  return profile;
}

}  // namespace console::ansi
