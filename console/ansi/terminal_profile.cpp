#include "terminal_profile.h"

#include <algorithm>
#include <string_view>

namespace console::ansi {

namespace {

using TI = TerminalIdentity;

// One row a terminal identity: what it can do, as far as it differs from xterm's (the
// profile's defaults), each rule with its reason.
struct IdentityRow {
  TerminalIdentity identity;
  std::string_view name;
  // COLORTERM's promise of 24-bit colour is kept, unless GNU screen is in between.
  bool hearsColorterm = true;
  TerminalProfile profile;
};

// clang-format off
constexpr std::array kIdentityRows = {
    IdentityRow{TI::Xterm, "xterm", true, {}},
    IdentityRow{TI::Dumb, "dumb", false, {
        // What Emacs shell buffers and many CI logs announce: no cursor movement, no colours.
        .showsPages = false,
        .erasesWithBackground = false,
        .editsCharactersInRow = false,
    }},
    IdentityRow{TI::LinuxConsole, "Linux console", false, {
        // Its SGR 90-97 set bold for good: bold gives the bright foregrounds.
        .colours = ColourScheme::BoldForBright16,
        // It prints the q of DECSCUSR; it has its own cursor type control.
        .cursorShapes = CursorShapes::LinuxConsole,
        // It reads ESC P as the start of a palette change.
        .asksCursorStyle = false,
        // Its size is the video mode's, not the program's to change.
        .asksToResize = false,
        // Where the tty is the console itself, KIOCSOUND plays the PC's tone.
        .consoleTone = true,
    }},
    IdentityRow{TI::Tmux, "tmux", true, {
        // A multiplexer's window is not the program's to resize. (tmux answers no
        // cursor style query, but passes nothing of it on either.)
        .asksToResize = false,
    }},
    IdentityRow{TI::Screen, "GNU screen", false, {
        // It erases with the default background unless told otherwise.
        .erasesWithBackground = false,
        // Version 4.9 shows the cursor style query's text.
        .asksCursorStyle = false,
        // A multiplexer's window is not the program's to resize.
        .asksToResize = false,
    }},
    IdentityRow{TI::Konsole, "konsole", true, {
        // Asked to grow from 80 x 24, it makes its terminal 25 rows but leaves the window
        // 24 rows tall: the top row is out of view, and no size notice says so.
        .asksToResize = false,
    }},
    IdentityRow{TI::Vt100, "VT100", true, {
        // Older than the VT102 and VT220: no character editing in a row, no bce.
        .erasesWithBackground = false,
        .editsCharactersInRow = false,
    }},
    IdentityRow{TI::AnsiBbs, "ANSI-BBS", false, {
        // ANSI.SYS's controls and nothing more, as a client that does not say what it is
        // may have no more: SGR 30-37 and 40-47, bold for the bright foregrounds, blink
        // for the attribute's top bit, and no SGR 22 or 25 to undo them; no 24-bit colour.
        .colours = ColourScheme::AnsiSys16,
        // BBS clients show code page 437 itself, one byte a glyph; UTF-8 would be
        // two or three glyphs of rubbish.
        .encoding = GlyphEncoding::Cp437,
        // ANSI.SYS has no ED 0, ECH, DCH or ICH.
        .erasesWithBackground = false,
        .editsCharactersInRow = false,
        // ANSI.SYS wraps as soon as the last column is written, and the bottom right
        // cell scrolls the screen; whether autowrap off is honoured is not known.
        .lastColumn = LastColumn::WrapsAtOnce,
        // A BBS between the door and its caller may send a line feed on as CR LF
        // (ENiGMA½ does, whatever the link to the door), which would take the cursor
        // to column 1: the cursor goes down by CSI B alone.
        .lineFeedsArriveBare = false,
        // A client may print what it does not know: no DEC private mode goes out.
        .hidesCursor = false,
        .asksKeyboardModes = false,
        .cursorShapes = CursorShapes::None,
        .asksCursorStyle = false,
        // A BBS caller's screen is 80 x 25 unless the client says otherwise, and
        // a socket carries no window size: the client reports where a move to
        // 255;255 left its cursor.
        .asksToResize = false,
        .sizeByCursorReport = true,
    }},
    IdentityRow{TI::Cterm, "CTerm", false, {
        // SyncTERM's CTerm keeps the PC's attribute byte: SGR 30-37 set only its three
        // colour bits and leave the bright one (cterm.c's set_attr), so after SGR 90-97
        // a normal foreground stays bright on its screen. 90-97 set the colour and the
        // bright bit as bold does (cterm_cterm.c), in fewer bytes than bold and a colour;
        // 22 clears the bit. 5 blinks and 25 stops it. Its 24-bit colour is left alone:
        // 16 colours are what a BBS caller's screen has.
        .colours = ColourScheme::BrightBit16,
        .encoding = GlyphEncoding::Cp437,
        // ED, EL and ECH fill with the current attribute; DCH and ICH shift the row
        // and fill the opened cells with it, as ECMA-48 has them.
        .erasesWithBackground = true,
        .editsCharactersInRow = true,
        // REP repeats the glyph just written: a run of one glyph in one colour costs
        // the glyph and a few bytes.
        .repeatsGlyphs = true,
        // It wraps as soon as the last column is written, not on the next glyph;
        // CSI ? 7 l turns that off: a write to the last column leaves the cursor there.
        // But its DCH clears to the row's end from one column before the cells it opens
        // (cterm_ecma48.c, as SyncTERM shows it): the glyph it brought in from the last
        // column is lost.
        .deleteKeepsLastGlyph = false,
        .lastColumn = LastColumn::Stays,
        // Behind a BBS, as ANSI-BBS: a line feed may come as CR LF.
        .lineFeedsArriveBare = false,
        // CSI ? 25 l and h hide and show the cursor.
        .hidesCursor = true,
        // It has no ?1036 (Alt comes as an Esc prefix anyway), and CSI ? u is its
        // restore of saved modes.
        .asksKeyboardModes = false,
        // DECSCUSR sets its cursor's style.
        .cursorShapes = CursorShapes::Decscusr,
        // It is known for CTerm only from the device attributes reply, the last query.
        .asksCursorStyle = false,
        .asksToResize = false,
        .sizeByCursorReport = true,
    }},
};
// clang-format on

static_assert(kIdentityRows.size() == kTerminalIdentities.size(), "one row for each identity");

constexpr std::string_view kDumbTerm = "dumb";
constexpr std::string_view kLinuxConsoleTerm = "linux";
constexpr std::string_view kTmuxTermPrefix = "tmux";
constexpr std::string_view kScreenTermPrefix = "screen";
constexpr std::array<std::string_view, 2> kTrueColourWords = {"truecolor", "24bit"};
constexpr std::array<std::string_view, 2> kVt100TermPrefixes = {"vt52", "vt100"};

std::string_view Text(const char* value) { return value != nullptr ? std::string_view(value) : std::string_view(); }

bool IsSet(const char* value) { return !Text(value).empty(); }

const IdentityRow& RowOf(TerminalIdentity identity) {
  return *std::find_if(kIdentityRows.begin(), kIdentityRows.end(),
                       [identity](const IdentityRow& row) { return row.identity == identity; });
}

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

bool IsVt100(const TerminalEnvironment& environment) {
  return std::any_of(kVt100TermPrefixes.begin(), kVt100TermPrefixes.end(),
                     [&](std::string_view prefix) { return Text(environment.term).starts_with(prefix); });
}

}  // namespace

// The first that fits: what the program talks to directly comes before what is said of
// the terminal beyond it (konsole's variable is inherited by a tmux started in it).
TerminalIdentity IdentityIn(const TerminalEnvironment& environment, bool virtualConsole) {
  const std::string_view term = Text(environment.term);
  if (term == kDumbTerm) return TI::Dumb;
  if (term == kLinuxConsoleTerm || virtualConsole) return TI::LinuxConsole;
  if (IsSet(environment.tmux)) return TI::Tmux;
  if (ScreenInBetween(environment)) return TI::Screen;
  if (term.starts_with(kTmuxTermPrefix)) return TI::Tmux;  // tmux at the far end of a remote login
  if (IsSet(environment.konsoleVersion)) return TI::Konsole;
  if (IsVt100(environment)) return TI::Vt100;
  return TI::Xterm;
}

TerminalProfile ProfileFor(TerminalIdentity identity, const TerminalEnvironment& environment) {
  const IdentityRow& row = RowOf(identity);
  TerminalProfile profile = row.profile;
  profile.identity = identity;
  if (row.hearsColorterm && PromisesTrueColour(environment) && !ScreenInBetween(environment))
    profile.colours = ColourScheme::TrueColour;
  return profile;
}

TerminalProfile DetectProfile(const TerminalEnvironment& environment, bool virtualConsole) {
  return ProfileFor(IdentityIn(environment, virtualConsole), environment);
}

TerminalProfile BbsProfile() { return ProfileFor(TI::AnsiBbs); }

std::string_view IdentityName(TerminalIdentity identity) { return RowOf(identity).name; }

}  // namespace console::ansi
