// What the terminal at the other end is, worked out once at start from what the link
// says of it (the environment, whether it is a Linux virtual console), then completed
// by its replies to the start-up queries. Everything that depends on the kind of
// terminal asks this profile instead of finding out for itself.
#pragma once

#include <cstdint>
#include <optional>

namespace console::ansi {

// clang-format off
enum class ColourScheme {
  Standard16,  // the terminal's 16 colours, bright foregrounds as SGR 90-97
  Linux16,     // the Linux console: bright foregrounds as bold, since its 90-97 set bold for good
  TrueColour,  // the exact VGA palette as 24-bit colour
};

enum class Multiplexer {
  None,
  Tmux,
  Screen,  // GNU screen
};
// clang-format on

// The variables that say what the terminal is; any of them may be null (unset).
struct TerminalEnvironment {
  const char* term = nullptr;       // TERM
  const char* colorterm = nullptr;  // COLORTERM: "truecolor" or "24bit" promise 24-bit colour
  const char* tmux = nullptr;       // TMUX: set by tmux for the programs inside it
  const char* sty = nullptr;        // STY: set by GNU screen for the programs inside it
};

// The replies to the start-up queries, filled in by the host as they arrive.
struct QueryReplies {
  // The device attributes reply, which every terminal sends, has come.
  bool attributesAnswered = false;
  // A kitty keyboard reply came ahead of it, and the host has pushed its flags.
  bool kittyKeyboardGranted = false;
  // The cursor style (DECSCUSR's number) the terminal reported ahead of it.
  std::optional<int> cursorStyle;
  // From the queries going out to the attributes reply: the round trip to the terminal.
  std::optional<std::int64_t> roundTripMs;
};

struct TerminalProfile {
  // The Linux virtual console, here or at the far end of a remote login: its own
  // cursor controls, bold for bright colours, and a real tone where the tty is the console.
  bool linuxConsole = false;
  ColourScheme colours = ColourScheme::Standard16;
  Multiplexer multiplexer = Multiplexer::None;
  // An erase (ED, EL, ECH) fills with the current background colour ("bce").
  bool erasesWithBackground = true;
  // Characters can be deleted, inserted and erased in a row (DCH, ICH, ECH).
  bool editsCharactersInRow = true;
  QueryReplies replies;
};

// `virtualConsole`: the link is a Linux virtual console, whatever TERM says.
TerminalProfile DetectProfile(const TerminalEnvironment& environment, bool virtualConsole);

}  // namespace console::ansi
