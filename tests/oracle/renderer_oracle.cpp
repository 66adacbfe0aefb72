#include "renderer_oracle.h"

#include <algorithm>
#include <cstdio>

#include "cp437.h"
#include "glyph_encoding.h"
#include "screen_expect.h"
#include "vga_palette.h"

namespace oracle {

namespace {

using console::kColumns;
using console::kRows;
using console::ansi::ColourScheme;
using console::ansi::GlyphEncoding;
using console::ansi::LastColumn;

constexpr char kEscape = '\x1b';
constexpr std::string_view kCsi = "\x1b[";
constexpr char kDeleteCharactersFinal = 'P';
constexpr char kInsertCharactersFinal = '@';
constexpr char kEraseCharactersFinal = 'X';
constexpr char kEraseInLineFinal = 'K';
constexpr char kEraseInDisplayFinal = 'J';
constexpr char kRepeatFinal = 'b';
constexpr char kGraphicRenditionFinal = 'm';
constexpr char kPrivateMarker = '?';
// The bytes a BBS client acts on: a glyph of CP437 must never go out as one of them,
// but CR, LF and BS, which the renderer moves with.
constexpr std::string_view kClientControls{"\x00\x07\x09\x0c\x1b", 5};
constexpr std::string_view kMoves = "\r\n\b";
// CTerm's wrap: the next row's start, scrolling on the last.
constexpr std::string_view kWrapAtOnce = "\r\n";
constexpr unsigned char kUtf8ContinuationMask = 0xC0;
constexpr unsigned char kUtf8Continuation = 0x80;
// SGR parameters only some schemes have.
constexpr int kNormalIntensity = 22;
constexpr int kSteady = 25;
constexpr int kExtendedForeground = 38;
constexpr int kExtendedBackground = 48;
constexpr int kFirstForeground = 30;
constexpr int kFirstBrightForeground = 90;
constexpr int kLastBrightForeground = 97;
constexpr int kBrightBit = 8;
constexpr std::string_view kAutowrapOff = "\x1b[?7l";  // as the host leaves the terminal
// DECSC and DECRC keep the position and the colours in force around a spoiling write.
constexpr std::string_view kSaveCursor =
    "\x1b"
    "7";
constexpr std::string_view kRestoreCursor =
    "\x1b"
    "8";
constexpr std::string_view kSpoilingColours = "\x1b[0;1;5;35;46m";
constexpr char kSpoilingGlyph = '%';
constexpr std::string_view kSomeoneElsesText = "\x1b[0;1;5;31;42mSomeone else wrote here";
constexpr unsigned char kFirstFinal = 0x40;
constexpr unsigned char kLastFinal = 0x7E;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7E;

std::string CursorPositionControl(int col, int row) {
  return std::string(kCsi) + std::to_string(row) + ";" + std::to_string(col) + "H";
}

bool IsBlank(std::uint8_t character) { return character == 0 || character == ' ' || character == 255; }

// Schemes whose bright foregrounds libvterm is fed, or left, as bold and the colour.
bool BoldForBright(ColourScheme scheme) {
  return scheme == ColourScheme::BoldForBright16 || scheme == ColourScheme::AnsiSys16 ||
         scheme == ColourScheme::BrightBit16;
}

rig::Colour TerminalColour(int pc, ColourScheme scheme) {
  if (scheme != ColourScheme::TrueColour) return rig::PcPaletteColour(pc);
  const console::Rgb rgb = console::kVgaPalette[static_cast<std::size_t>(pc)];
  return rig::RgbColour(rgb.red, rgb.green, rgb.blue);
}

// The first parameter of a control sequence, 1 when there is none.
int CountOf(std::string_view parameters) {
  int count = 0;
  std::size_t at = 0;
  for (; at < parameters.size() && parameters[at] >= '0' && parameters[at] <= '9'; ++at)
    count = count * 10 + (parameters[at] - '0');
  return at == 0 ? 1 : count;
}

// SGR 90-97 as a client with one bright bit takes them: bold and 30-37, which libvterm
// then shows as such a client does (30-37 keep it, 22 clears it).
std::string AsBoldAndColour(std::string_view parameters) {
  std::string fed;
  while (true) {
    const std::size_t end = std::min(parameters.find(';'), parameters.size());
    const std::string_view parameter = parameters.substr(0, end);
    const int value = parameter.empty() ? 0 : CountOf(parameter);
    if (!fed.empty()) fed += ';';
    if (value >= kFirstBrightForeground && value <= kLastBrightForeground)
      fed += "1;" + std::to_string(value - kFirstBrightForeground + kFirstForeground);
    else
      fed += parameter;
    if (end == parameters.size()) return fed;
    parameters.remove_prefix(end + 1);
  }
}

}  // namespace

rig::ExpectedCell ExpectedLook(console::Cell cell, ColourScheme scheme, GlyphEncoding encoding) {
  rig::ExpectedCell look;
  const bool blank = IsBlank(cell.character);
  look.glyph = blank ? U' ' : console::Cp437ToUnicode(console::ansi::ShownCharacter(cell.character, encoding));
  look.background = TerminalColour(console::BackgroundOf(cell.attribute), scheme);
  look.blink = console::BlinksIn(cell.attribute);
  if (blank) return look;
  const int foreground = console::ForegroundOf(cell.attribute);
  const bool boldForBright = BoldForBright(scheme);
  look.foreground = TerminalColour(boldForBright ? foreground % 8 : foreground, scheme);
  look.bold = boldForBright && foreground >= 8;
  return look;
}

RendererOracle::RendererOracle(const console::ansi::TerminalProfile& profile)
    : profile_(profile), renderer_(profile), screen_({kColumns, kRows}) {
  if (profile_.lastColumn == LastColumn::Stays) screen_.Feed(kAutowrapOff);
  screen_.Feed(kSomeoneElsesText);  // the shell's lines, and its colours still in force
}

void RendererOracle::ChangeProfile(const console::ansi::TerminalProfile& profile) {
  if (profile.lastColumn == LastColumn::Stays && profile_.lastColumn != LastColumn::Stays) screen_.Feed(kAutowrapOff);
  profile_ = profile;
  renderer_.ChangeProfile(profile);
}

void RendererOracle::Disturb(console::CursorPosition where) {
  screen_.Feed(CursorPositionControl(where.col, where.row));
  screen_.Feed(kSomeoneElsesText);
  renderer_.Invalidate();
}

std::string RendererOracle::Show(const console::ScreenImage& page, console::CursorPosition cursor) {
  lastFrame_ = renderer_.Render(page, cursor);
  const std::string faults = FeedWatchingControls(AsDelivered(lastFrame_));
  return faults + Differences(page, cursor);
}

// Where line feeds may not arrive bare, the frame as a BBS in between delivers it: each
// line feed sent on as CR LF.
std::string RendererOracle::AsDelivered(std::string_view frame) const {
  if (profile_.lineFeedsArriveBare) return std::string(frame);
  std::string delivered;
  for (char byte : frame) {
    if (byte == '\n') delivered += '\r';
    delivered += byte;
  }
  return delivered;
}

// Fed a control sequence at a time, so the effect of each can be looked at.
std::string RendererOracle::FeedWatchingControls(std::string_view frame) {
  std::string faults;
  while (!frame.empty()) {
    const std::size_t start = frame.find(kCsi);
    if (start == std::string_view::npos) break;
    std::size_t end = start + kCsi.size();
    while (end < frame.size() && (static_cast<unsigned char>(frame[end]) < kFirstFinal ||
                                  static_cast<unsigned char>(frame[end]) > kLastFinal))
      ++end;
    if (end == frame.size()) break;
    faults += FeedText(frame.substr(0, start));
    const std::string_view parameters = frame.substr(start + kCsi.size(), end - start - kCsi.size());
    // libvterm 0.1.4 leaves a repeat with autowrap on waiting to wrap a column early:
    // the glyph is fed again instead, as many times.
    if (frame[end] == kRepeatFinal)
      for (int count = CountOf(parameters); count > 0; --count) FeedGlyph(lastGlyph_);
    else if (frame[end] == kGraphicRenditionFinal && profile_.colours == ColourScheme::BrightBit16)
      screen_.Feed(std::string(kCsi) + AsBoldAndColour(parameters) + kGraphicRenditionFinal);
    else
      screen_.Feed(frame.substr(start, end + 1 - start));
    faults += WatchControl(frame[end], parameters);
    frame.remove_prefix(end + 1);
  }
  return faults + FeedText(frame);
}

// Glyphs one at a time, decoded from CP437 where that is what goes out, each followed
// by CTerm's wrap where it lands in the last column of a terminal that wraps at once.
std::string RendererOracle::FeedText(std::string_view text) {
  const bool cp437 = profile_.encoding == GlyphEncoding::Cp437;
  std::string faults;
  for (std::size_t at = 0; at < text.size();) {
    const char byte = text[at];
    if (kMoves.find(byte) != std::string_view::npos) {
      screen_.Feed(text.substr(at++, 1));
      continue;
    }
    if (cp437 && kClientControls.find(byte) != std::string_view::npos)
      faults += "a byte the client acts on (" + Printable(text.substr(at, 1)) + ") sent as a glyph\n";
    std::size_t length = 1;
    if (!cp437) {
      while (at + length < text.size() &&
             (static_cast<unsigned char>(text[at + length]) & kUtf8ContinuationMask) == kUtf8Continuation)
        ++length;
    }
    std::string glyph;
    if (cp437)
      console::AppendUtf8(glyph, console::Cp437ToUnicode(static_cast<std::uint8_t>(byte)));
    else
      glyph = text.substr(at, length);
    FeedGlyph(glyph);
    at += length;
  }
  return faults;
}

void RendererOracle::FeedGlyph(std::string_view bytes) {
  const bool inLastColumn = screen_.Cursor().col == kColumns;
  lastGlyph_ = bytes;
  screen_.Feed(bytes);
  if (inLastColumn && profile_.lastColumn == LastColumn::WrapsAtOnce) screen_.Feed(kWrapAtOnce);
}

std::string RendererOracle::WatchControl(char final, std::string_view parameters) {
  const int count = CountOf(parameters);
  const bool editing =
      final == kDeleteCharactersFinal || final == kInsertCharactersFinal || final == kEraseCharactersFinal;
  const bool erasing = final == kEraseCharactersFinal || final == kEraseInLineFinal || final == kEraseInDisplayFinal;
  std::string faults;
  if (editing && !profile_.editsCharactersInRow)
    faults += std::string("a row edit (") + final + ") the terminal lacks\n";
  if (erasing && !profile_.erasesWithBackground)
    faults += std::string("an erase (") + final + ") where the terminal does not erase in the colours set\n";
  if (final == kRepeatFinal && !profile_.repeatsGlyphs) faults += "a repeat (b) the terminal lacks\n";
  if (!parameters.empty() && parameters.front() == kPrivateMarker)
    faults += "a DEC private mode (" + std::string(parameters) + final + ") in a frame\n";
  if (final == kGraphicRenditionFinal) faults += WatchColours(parameters);
  const rig::CursorState at = screen_.Cursor();
  switch (final) {
    case kDeleteCharactersFinal: {
      // Where DCH loses the glyph it moves in from the last column, that cell is spoilt too.
      const int firstUnknown = kColumns + 1 - count - (profile_.deleteKeepsLastGlyph ? 0 : 1);
      SpoilCells(std::max(at.col, firstUnknown), kColumns, at.row);
      break;
    }
    case kInsertCharactersFinal: SpoilCells(at.col, std::min(kColumns, at.col + count - 1), at.row); break;
    default: break;
  }
  return faults;
}

// Each SGR parameter the scheme has: no 24-bit or 256 colours outside TrueColour, no
// 90-97 where bold gives the bright foregrounds, no 22 or 25 where only a reset undoes.
std::string RendererOracle::WatchColours(std::string_view parameters) const {
  std::string faults;
  const ColourScheme scheme = profile_.colours;
  const bool boldForBright = scheme == ColourScheme::BoldForBright16 || scheme == ColourScheme::AnsiSys16;
  while (!parameters.empty()) {
    const std::size_t end = std::min(parameters.find(';'), parameters.size());
    const int value = CountOf(parameters.substr(0, end));
    const bool extended = value == kExtendedForeground || value == kExtendedBackground;
    const bool bright = value >= kFirstBrightForeground && value <= kLastBrightForeground;
    const bool undoing = value == kNormalIntensity || value == kSteady;
    if (scheme != ColourScheme::TrueColour && extended) faults += "24-bit colour outside the TrueColour scheme\n";
    if (boldForBright && bright) faults += "SGR " + std::to_string(value) + " where bold gives the bright colours\n";
    if (scheme == ColourScheme::AnsiSys16 && undoing)
      faults += "SGR " + std::to_string(value) + ", which ANSI.SYS lacks\n";
    if (scheme == ColourScheme::TrueColour && extended) break;  // its colour's numbers follow
    parameters.remove_prefix(std::min(end + 1, parameters.size()));
  }
  return faults;
}

void RendererOracle::SpoilCells(int fromCol, int toCol, int row) {
  std::string spoil(kSaveCursor);
  spoil += CursorPositionControl(fromCol, row);
  spoil += kSpoilingColours;
  spoil += std::string(static_cast<std::size_t>(std::max(0, toCol - fromCol + 1)), kSpoilingGlyph);
  spoil += kRestoreCursor;
  screen_.Feed(spoil);
}

// A BBS client shows bold as the bright bit (ANSI.SYS, CTerm): its cells are read as the
// bright colour, whichever way the renderer chose. Elsewhere bold is looked at as it is.
std::string RendererOracle::Differences(const console::ScreenImage& page, console::CursorPosition cursor) const {
  const bool boldIsBright = profile_.encoding == GlyphEncoding::Cp437;
  const auto cells = [this, boldIsBright](int col, int row) {
    rig::ScreenCell cell = screen_.Cell(col, row);
    if (boldIsBright && cell.bold && cell.foreground.kind == rig::Colour::Kind::Palette &&
        cell.foreground.index < kBrightBit) {
      cell.foreground.index += kBrightBit;
      cell.bold = false;
    }
    return cell;
  };
  const ColourScheme scheme =
      boldIsBright && BoldForBright(profile_.colours) ? ColourScheme::Standard16 : profile_.colours;
  std::string report = rig::CompareCells(cells, {1, 1, kColumns, kRows}, [&](int col, int row) {
    // Where the last column wraps at once, the bottom right cell is never written.
    if (profile_.lastColumn == LastColumn::WrapsAtOnce && col == kColumns && row == kRows) return rig::ExpectedCell{};
    return ExpectedLook(console::CellAt(page, col, row), scheme, profile_.encoding);
  });
  const rig::CursorState shown = screen_.Cursor();
  const int col = std::clamp(cursor.col, 1, kColumns);
  const int row = std::clamp(cursor.row, 1, kRows);
  if (shown.col != col || shown.row != row) {
    report += "cursor at (" + std::to_string(shown.col) + ", " + std::to_string(shown.row) + ") not (" +
              std::to_string(col) + ", " + std::to_string(row) + ")\n";
  }
  return report;
}

bool SendsControl(std::string_view bytes, char final) {
  for (std::size_t at = bytes.find(kCsi); at != std::string_view::npos; at = bytes.find(kCsi, at + 1)) {
    std::size_t end = at + kCsi.size();
    while (end < bytes.size() && (static_cast<unsigned char>(bytes[end]) < kFirstFinal ||
                                  static_cast<unsigned char>(bytes[end]) > kLastFinal))
      ++end;
    if (end < bytes.size() && bytes[end] == final) return true;
  }
  return false;
}

std::string Printable(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (byte == kEscape) {
      text += "\\e";
    } else if (code >= kFirstPrintable && code <= kLastPrintable && byte != '\\') {
      text += byte;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
      text += escaped;
    }
  }
  return text;
}

}  // namespace oracle
