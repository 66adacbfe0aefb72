// What the terminal at the other end is, worked out once at start from what the link
// says of it (the environment, whether it is a Linux virtual console, a BBS client's
// reply to the device attributes query), then completed by its replies to the start-up
// queries. Everything that depends on the kind of terminal asks this profile instead
// of finding out for itself: the quirks live in one table of terminal identities
// (terminal_profile.cpp), each rule with its reason.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace console::ansi {

// clang-format off
enum class TerminalIdentity : std::uint8_t {
  Dumb,          // TERM=dumb: no cursor movement at all
  LinuxConsole,  // the Linux virtual console, here or at the far end of a remote login
  Tmux,          // tmux, between the program and the user's terminal
  Screen,        // GNU screen, likewise
  Konsole,       // KDE's konsole
  Vt100,         // a terminal older than the VT102 and VT220 (TERM vt52, vt100)
  Xterm,         // any other terminal: xterm and the terminals that follow it
  AnsiBbs,       // a BBS client that has not said what it is: ANSI.SYS's controls
  Cterm,         // SyncTERM's CTerm, which says so in its device attributes reply
};
inline constexpr std::array kTerminalIdentities = {
    TerminalIdentity::Dumb, TerminalIdentity::LinuxConsole, TerminalIdentity::Tmux,
    TerminalIdentity::Screen, TerminalIdentity::Konsole, TerminalIdentity::Vt100,
    TerminalIdentity::Xterm, TerminalIdentity::AnsiBbs, TerminalIdentity::Cterm};

enum class ColourScheme : std::uint8_t {
  Standard16,      // the terminal's 16 colours, bright foregrounds as SGR 90-97
  BoldForBright16, // SGR 30-37 with bold for the bright foregrounds, undone by 22 and 25
  AnsiSys16,       // as BoldForBright16, but undone by a reset only, as ANSI.SYS had it
  BrightBit16,     // SGR 30-37 beside a bright bit that bold or 90-97 set, 30-37 keep and
                   // 22 clears (CTerm's attribute byte)
  TrueColour,      // the exact VGA palette as 24-bit colour
};
inline constexpr std::array kColourSchemes = {ColourScheme::Standard16, ColourScheme::BoldForBright16,
                                              ColourScheme::AnsiSys16, ColourScheme::BrightBit16,
                                              ColourScheme::TrueColour};

// How a glyph goes to the terminal.
enum class GlyphEncoding : std::uint8_t {
  Utf8,   // the CP437 glyph's Unicode character in UTF-8, one to three bytes
  Cp437,  // the CP437 byte itself, one byte a glyph
};
inline constexpr std::array kGlyphEncodings = {GlyphEncoding::Utf8, GlyphEncoding::Cp437};

// What a glyph written to the last column does.
enum class LastColumn : std::uint8_t {
  // The host turns autowrap off (CSI ? 7 l) and the terminal honours it: the cursor
  // stays in that column.
  Stays,
  // The cursor may have gone to the next row at once (ANSI.SYS, CTerm with autowrap on)
  // or be waiting in the column: it is not known. On the last row that write would
  // scroll the screen, so the bottom right cell is never written.
  WrapsAtOnce,
};
inline constexpr std::array kLastColumnRules = {LastColumn::Stays, LastColumn::WrapsAtOnce};

// How the cursor's shape is set.
enum class CursorShapes : std::uint8_t {
  Decscusr,      // CSI Ps SP q
  LinuxConsole,  // CSI ? Ps c: the Linux console prints DECSCUSR's q
  None,          // left as the terminal has it
};
inline constexpr std::array kCursorShapeControls = {CursorShapes::Decscusr, CursorShapes::LinuxConsole,
                                                    CursorShapes::None};
// clang-format on

// The variables that say what the terminal is; any of them may be null (unset).
struct TerminalEnvironment {
  const char* term = nullptr;            // TERM
  const char* colorterm = nullptr;       // COLORTERM: "truecolor" or "24bit" promise 24-bit colour
  const char* tmux = nullptr;            // TMUX: set by tmux for the programs inside it
  const char* sty = nullptr;             // STY: set by GNU screen for the programs inside it
  const char* konsoleVersion = nullptr;  // KONSOLE_VERSION: set by konsole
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

// Every field but `replies` comes from the identity's row of the table; colours alone
// also hear COLORTERM. The renderer fuzzer and the oracle take the fields one by one
// (tests/oracle/profile_fields.h), so a field added here must be added there.
struct TerminalProfile {
  TerminalIdentity identity = TerminalIdentity::Xterm;
  // The terminal can show a full-screen program at all.
  bool showsPages = true;
  ColourScheme colours = ColourScheme::Standard16;
  GlyphEncoding encoding = GlyphEncoding::Utf8;
  // An erase (ED, EL, ECH) fills with the current background colour ("bce").
  bool erasesWithBackground = true;
  // Characters can be deleted, inserted and erased in a row (DCH, ICH, ECH).
  bool editsCharactersInRow = true;
  // REP (CSI n b) repeats the glyph just written. Off by default: the terminals of the
  // tty link keep the bytes they have always been sent.
  bool repeatsGlyphs = false;
  // DCH keeps the glyph it moves in from the last column.
  bool deleteKeepsLastGlyph = true;
  LastColumn lastColumn = LastColumn::Stays;
  // A line feed reaches the terminal as it was sent, and so may move the cursor down.
  bool lineFeedsArriveBare = true;
  // DEC private modes the host may send besides autowrap off (lastColumn), each where
  // the terminal acts on it rather than printing it or taking it for something else:
  // the cursor hidden (?25l); the keyboard's modes (Alt as an Esc prefix, ?1036, and
  // the kitty keyboard query, CSI ? u).
  bool hidesCursor = true;
  bool asksKeyboardModes = true;
  CursorShapes cursorShapes = CursorShapes::Decscusr;
  // The cursor style is asked for at start (DECRQSS), to be given back at the end.
  bool asksCursorStyle = true;
  // A terminal smaller than the page is asked to grow (XTWINOPS 8).
  bool asksToResize = true;
  // The size comes from a cursor report after a move to 255;255, not from the link.
  bool sizeByCursorReport = false;
  // A real tone where the tty is the console (KIOCSOUND).
  bool consoleTone = false;
  QueryReplies replies{};
};

// The profile of `identity`; `environment` adds only what COLORTERM says of colours.
TerminalProfile ProfileFor(TerminalIdentity identity, const TerminalEnvironment& environment = {});

// What the environment says the terminal is. `virtualConsole`: the link is a Linux
// virtual console, whatever TERM says.
TerminalIdentity IdentityIn(const TerminalEnvironment& environment, bool virtualConsole);

// `virtualConsole`: the link is a Linux virtual console, whatever TERM says.
TerminalProfile DetectProfile(const TerminalEnvironment& environment, bool virtualConsole);

// A BBS caller's client before it has said what it is: ANSI-BBS in CP437.
TerminalProfile BbsProfile();

// The name an identity goes by in messages and test names.
std::string_view IdentityName(TerminalIdentity identity);

}  // namespace console::ansi
