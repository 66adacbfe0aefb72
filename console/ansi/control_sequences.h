// The escape sequences the terminal host sends, each named after what it does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ascii_controls.h"

namespace console::ansi::sequences {

constexpr std::string_view kControlSequenceIntroducer = "\x1b[";
// Final bytes of the parameterised sequences built at run time.
constexpr char kCursorUpFinal = 'A';
constexpr char kCursorDownFinal = 'B';
constexpr char kCursorForwardFinal = 'C';
constexpr char kCursorBackFinal = 'D';
constexpr char kCursorPositionFinal = 'H';
constexpr char kGraphicRenditionFinal = 'm';
// DCH, ICH and ECH: delete, insert or erase n characters from the cursor on, which
// stays where it is; the rest of the row moves left or right.
constexpr char kDeleteCharactersFinal = 'P';
constexpr char kInsertCharactersFinal = '@';
constexpr char kEraseCharactersFinal = 'X';
// REP: the glyph just written n times more.
constexpr char kRepeatFinal = 'b';

// A control character as a string of its own, to append to the output.
template <std::uint8_t kControl>
inline constexpr char kControlText[] = {static_cast<char>(kControl), '\0'};
constexpr std::string_view kBell{kControlText<ascii::kBell>, 1};
constexpr std::string_view kCarriageReturn{kControlText<ascii::kCarriageReturn>, 1};
// With output processing off a line feed only moves down, keeping the column.
constexpr std::string_view kLineFeed{kControlText<ascii::kLineFeed>, 1};

// CUP: the cursor to (col, row), both 1-based. A part that is 1 is left out, as every
// terminal reads a missing parameter as 1.
inline std::string CursorPosition(int col, int row) {
  std::string out(kControlSequenceIntroducer);
  if (row != 1 || col != 1) out += std::to_string(row);
  if (col != 1) out += ';' + std::to_string(col);
  out += kCursorPositionFinal;
  return out;
}

// XTWINOPS 8: the terminal asked to make its text area `rows` by `cols`. Both are
// always given, since rxvt reads a missing one as the whole screen.
inline std::string ResizeTextArea(int rows, int cols) {
  return std::string(kControlSequenceIntroducer) + "8;" + std::to_string(rows) + ';' + std::to_string(cols) + 't';
}

constexpr std::string_view kResetColours = "\x1b[0m";
constexpr std::string_view kCursorHome = "\x1b[H";
constexpr std::string_view kEraseScreen = "\x1b[2J";  // ED 2, the scrollback left alone
// ED 0 and EL 0, from the cursor on. From the top left corner ED 0 erases the screen as
// ED 2 does, without what ED 2 does besides in some terminals: move the cursor, or
// (tmux's scroll-on-clear) push the screen into the scrollback, in the default colours.
constexpr std::string_view kEraseToEndOfScreen = "\x1b[J";
constexpr std::string_view kEraseToEndOfLine = "\x1b[K";

// Autowrap off keeps column 80 of row 25 from scrolling the terminal.
constexpr std::string_view kAutowrapOff = "\x1b[?7l";
constexpr std::string_view kAutowrapOn = "\x1b[?7h";

// xterm sends Alt as an 8-bit character unless mode 1036 asks for an Esc prefix;
// XTSAVE and XTRESTORE keep the user's own setting.
constexpr std::string_view kSaveAndSetEscapeOnAlt = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kRestoreEscapeOnAlt = "\x1b[?1036r";

// The kitty keyboard query, followed by a device attributes query that every
// terminal answers: a kitty reply arriving before the attributes means support.
constexpr std::string_view kKittyKeyboardQuery = "\x1b[?u";
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
// Where the cursor is; after a move to the far corner, how large the screen is (a BBS client).
constexpr std::string_view kCursorPositionQuery = "\x1b[6n";
constexpr std::string_view kKittyPushDisambiguate = "\x1b[>1u";
constexpr std::string_view kKittyPop = "\x1b[<u";

constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
// DECSCUSR 0: the user's configured cursor in VTE, kitty, alacritty, foot, tmux and
// others, but a blinking block in xterm, urxvt and mlterm; where the terminal reports
// its style at start that style is sent back instead.
constexpr std::string_view kDefaultCursorShape = "\x1b[0 q";
inline std::string CursorStyle(int style) {
  return std::string(kControlSequenceIntroducer) + std::to_string(style) + " q";
}
// DECRQSS for DECSCUSR: the terminal answers DCS 1 $ r Ps SP q ST where it can.
constexpr std::string_view kCursorStyleQuery = "\x1bP$q q\x1b\\";
constexpr std::string_view kBlockCursorShape = "\x1b[2 q";
constexpr std::string_view kUnderlineCursorShape = "\x1b[4 q";
// The Linux console prints the q of DECSCUSR; it has its own cursor type control.
constexpr std::string_view kLinuxDefaultCursor = "\x1b[?0c";
constexpr std::string_view kLinuxUnderlineCursor = "\x1b[?2c";
constexpr std::string_view kLinuxBlockCursor = "\x1b[?6c";

}  // namespace console::ansi::sequences
