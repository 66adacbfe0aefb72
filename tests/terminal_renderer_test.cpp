// The renderer's output as exact bytes: what one frame sends after another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palette.h"
#include "pictures/wide_picture.h"
#include "renderer.h"

namespace console::ansi {
namespace {

// An attribute holds the foreground in its low four bits, the background in the next three and
// blink in the top bit: 0x1E is bright yellow on blue, 0x87 is this grey blinking.
constexpr Attribute kGrey = 0x07;
const std::string kCsi = "\x1b[";

// Columns and rows count from 1, as in the terminal's own cursor addresses.
struct PlacedCell {
  int col;
  int row;
  Cell cell;
};

// A zeroed page would have black on black in its cells; these have the grey attribute, so a test's
// grey text differs from them in its glyphs alone.
ScreenImage BlankPage() {
  ScreenImage page{};
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kColumns; ++col) PutCell(page, col, row, Cell{' ', kGrey});
  return page;
}

ScreenImage PageWith(const std::vector<PlacedCell>& cells) {
  ScreenImage page = BlankPage();
  // Cells are placed in list order, so a later one replaces an earlier one at the same position.
  for (const PlacedCell& placed : cells) PutCell(page, placed.col, placed.row, placed.cell);
  return page;
}

// A terminal that neither erases in the colours set nor edits its rows: every cell
// goes out as a glyph.
TerminalProfile CellsOnly(ColourScheme scheme) {
  TerminalProfile profile;
  profile.colours = scheme;
  profile.erasesWithBackground = false;
  profile.editsCharactersInRow = false;
  return profile;
}

// A renderer that has already sent a blank grey page, cursor home.
Renderer RendererShowingBlankPage(ColourScheme scheme) {
  Renderer renderer(CellsOnly(scheme));
  // The bytes of this frame are dropped. It leaves grey on black set and the cursor at home, and
  // the expected strings of the FrameDiff cases start from that state.
  renderer.Render(BlankPage(), CursorPosition{1, 1});
  return renderer;
}

// `cells` lie on a blank grey page and `expected` is the second frame alone. The name becomes part
// of the test's name, so it must be unique in its list and hold only letters and digits.
struct FrameCase {
  const char* name;
  ColourScheme scheme;
  std::vector<PlacedCell> cells;
  CursorPosition cursor;
  std::string expected;
};

class FrameDiff : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameDiff, SendsExactlyTheChange) {
  const FrameCase& frame = GetParam();
  Renderer renderer = RendererShowingBlankPage(frame.scheme);
  EXPECT_EQ(renderer.Render(PageWith(frame.cells), frame.cursor), frame.expected);
}

constexpr ColourScheme k16 = ColourScheme::Standard16;

// The bytes follow from what is cheapest. Across one grey blank a space costs one byte and a move
// three, so the space is sent again; across nine blanks the four bytes of CSI 9C win. A blank in
// other colours would need a colour change as well, so there even a gap of one is a move. Many
// cases put the final cursor just after the last cell written, which keeps a closing move out of
// the expected string.
INSTANTIATE_TEST_SUITE_P(
    Renderer, FrameDiff,
    ::testing::Values(
        FrameCase{"NothingChanged", k16, {}, {1, 1}, ""},
        FrameCase{"OneCell", k16, {{10, 5, {'X', kGrey}}}, {1, 1}, kCsi + "5;10HX" + kCsi + "H"},
        FrameCase{"NeighboursNeedNoMoves",
                  k16,
                  {{10, 5, {'A', kGrey}}, {11, 5, {'B', kGrey}}, {12, 5, {'C', kGrey}}},
                  {13, 5},
                  kCsi + "5;10HABC"},
        FrameCase{"ShortGapIsSentAgainRatherThanMoved",
                  k16,
                  {{10, 5, {'A', kGrey}}, {12, 5, {'C', kGrey}}},
                  {13, 5},
                  kCsi + "5;10HA C"},
        FrameCase{"LongGapIsAMove",
                  k16,
                  {{10, 5, {'A', kGrey}}, {20, 5, {'C', kGrey}}},
                  {21, 5},
                  kCsi + "5;10HA" + kCsi + "9CC"},
        FrameCase{"GapInOtherColoursIsAMove",
                  k16,
                  {{10, 5, {'A', 0x1E}}, {12, 5, {'C', 0x1E}}},
                  {13, 5},
                  kCsi + "5;10H" + kCsi + "93;44mA" + kCsi + "CC"},
        FrameCase{"ColourChangesAreDeltas",
                  k16,
                  {{10, 5, {'A', 0x1E}}, {11, 5, {'B', 0x1C}}, {12, 5, {'C', 0x2C}}},
                  {13, 5},
                  kCsi + "5;10H" + kCsi + "93;44mA" + kCsi + "91mB" + kCsi + "42mC"},
        FrameCase{"PcColourOrderToAnsi",
                  k16,
                  {{1, 2, {'b', 0x01}}, {2, 2, {'r', 0x04}}, {3, 2, {'y', 0x06}}, {4, 2, {'B', 0x09}}},
                  {5, 2},
                  "\n" + kCsi + "34mb" + kCsi + "31mr" + kCsi + "33my" + kCsi + "94mB"},
        FrameCase{"BlinkOnAndOff",
                  k16,
                  {{10, 5, {'A', 0x87}}, {11, 5, {'B', kGrey}}},
                  {12, 5},
                  kCsi + "5;10H" + kCsi + "5mA" + kCsi + "25mB"},
        FrameCase{
            "EndOfRowToNextRow", k16, {{80, 5, {'A', kGrey}}, {1, 6, {'B', kGrey}}}, {2, 6}, kCsi + "5;80HA\n\rB"},
        FrameCase{"LastCellOfTheScreen", k16, {{80, 25, {'Z', kGrey}}}, {1, 1}, kCsi + "25;80HZ" + kCsi + "H"},
        FrameCase{"CursorAfterTheLastCellIsPlacedAgain",
                  k16,
                  {{80, 25, {'Z', kGrey}}},
                  {80, 25},
                  kCsi + "25;80HZ\r" + kCsi + "79C"},
        FrameCase{"CursorOnlyBySendingCellsAgain", k16, {}, {3, 1}, "  "},
        FrameCase{"CursorUpIsRelative", k16, {{10, 5, {'A', kGrey}}}, {11, 4}, kCsi + "5;10HA" + kCsi + "A"},
        FrameCase{"CursorKeptOnThePage", k16, {}, {0, 30}, kCsi + "25H"},
        FrameCase{"IbmSymbolsAsUtf8", k16, {{1, 1, {1, kGrey}}, {2, 1, {0xDB, kGrey}}}, {3, 1}, "\u263A\u2588"},
        FrameCase{"CodesZeroAnd255LookLikeTheSpace", k16, {{1, 1, {0, kGrey}}, {2, 1, {255, kGrey}}}, {1, 1}, ""},
        FrameCase{"TrueColourBrown",
                  ColourScheme::TrueColour,
                  {{10, 5, {'A', 0x06}}, {11, 5, {'B', 0x60}}},
                  {12, 5},
                  kCsi + "5;10H" + kCsi + "38;2;170;85;0mA" + kCsi + "38;2;0;0;0;48;2;170;85;0mB"},
        FrameCase{"LinuxConsoleBrightIsBold",
                  ColourScheme::BoldForBright16,
                  {{10, 5, {'A', 0x0E}}, {11, 5, {'B', 0x06}}, {12, 5, {'C', 0x09}}},
                  {13, 5},
                  kCsi + "5;10H" + kCsi + "1;33mA" + kCsi + "22mB" + kCsi + "1;34mC"}),
    [](const ::testing::TestParamInfo<FrameCase>& testInfo) { return std::string(testInfo.param.name); });

// A full repaint without erases. After 80 glyphs the cursor still stands in the last column, so a
// line feed and a carriage return lead to the next row. For 80 x 25 that makes 3 + 10 + 80 + 24 x
// 82 + 3 = 2064 bytes.
std::string BlankFrame() {
  std::string expected = kCsi + "H" + kCsi + "0;37;40m" + std::string(kColumns, ' ');
  for (int row = 2; row <= kRows; ++row) expected += "\n\r" + std::string(kColumns, ' ');
  return expected + kCsi + "H";
}

TEST(Renderer, FirstFrameSendsEveryCellRowByRow) {
  Renderer renderer(CellsOnly(ColourScheme::Standard16));
  EXPECT_EQ(renderer.Render(BlankPage(), CursorPosition{1, 1}), BlankFrame());
}

// The page itself is unchanged, so without Invalidate the next frame would be empty. The last
// render shows that the repaint happens once and that the renderer then knows the screen again.
TEST(Renderer, InvalidateRepaintsEveryCellWithColoursReset) {
  Renderer renderer = RendererShowingBlankPage(ColourScheme::Standard16);
  renderer.Invalidate();
  EXPECT_EQ(renderer.Render(BlankPage(), CursorPosition{1, 1}), BlankFrame());
  EXPECT_EQ(renderer.Render(BlankPage(), CursorPosition{1, 1}), "");
}

TEST(Renderer, BlinkingFirstCellSetsBlinkAfterTheReset) {
  Renderer renderer(CellsOnly(ColourScheme::Standard16));
  const std::string frame = renderer.Render(PageWith({{1, 1, {'A', 0x9F}}}), CursorPosition{2, 1});
  // The move home takes 3 bytes, the colour sequence 12 and the glyph 1, hence 16. 0x9F is bright
  // white (97) on blue (44) with blink (5); the 0 has to come first, as it would clear whatever
  // stood before it.
  EXPECT_EQ(frame.substr(0, 16), kCsi + "H" + kCsi + "0;97;44;5mA");
}

// Grey text from (col, row) on.
std::vector<PlacedCell> Text(int col, int row, const std::string& text) {
  std::vector<PlacedCell> cells;
  // The column simply counts on and does not wrap, so the text has to fit in its row. The
  // characters are taken as PC codes, which agree with ASCII for the text used here.
  for (const char character : text) cells.push_back({col++, row, {static_cast<std::uint8_t>(character), kGrey}});
  return cells;
}

// Joins the lists in order, so cells on the right win in PageWith where both name one position.
std::vector<PlacedCell> operator+(std::vector<PlacedCell> a, const std::vector<PlacedCell>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// 43 characters: from column 8 it ends at column 50, which leaves blanks on both sides for the
// shifts to use.
const std::string kFox = "The quick brown fox jumps over the lazy dog";

// Shifts and erases on a terminal that has them: what the cheapest frame is made of.
struct EditCase {
  const char* name;
  bool erasesWithBackground;
  // Decides whether the page's last column is also the terminal's, and so whether an erase to the
  // end of the row stays within the page.
  TerminalSize terminal;
  // Sent first, with its bytes dropped; `expected` is only what turns it into `wanted`.
  std::vector<PlacedCell> shown;
  std::vector<PlacedCell> wanted;
  std::string expected;
};

class RowEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(RowEdits, SendTheCheapestFrame) {
  const EditCase& edit = GetParam();
  // Row editing stays as the default profile has it; only the erasing varies between the cases.
  TerminalProfile profile;
  profile.erasesWithBackground = edit.erasesWithBackground;
  Renderer renderer(profile);
  renderer.FitTerminal(edit.terminal);
  renderer.Render(PageWith(edit.shown), CursorPosition{1, 1});
  EXPECT_EQ(renderer.Render(PageWith(edit.wanted), CursorPosition{1, 1}), edit.expected);
}

constexpr TerminalSize kPageSize{kColumns, kRows};
const std::vector<PlacedCell> kRowOfX = Text(1, 5, std::string(kColumns, 'x'));

// RowMovedLeft deletes six characters at column 2, moves 73 columns to column 75 and erases 75 to
// 80. On a terminal 100 wide the deletion would pull in cells from beyond the page, and an erase
// would reach past column 80, so the three opened cells, 78 to 80, are written as spaces. In
// BlankRunIsErased, CSI 38X clears columns 2 to 39 without moving the cursor, so a move of 38 must
// follow to reach B: ten bytes in place of 38 spaces.
INSTANTIATE_TEST_SUITE_P(
    Renderer, RowEdits,
    ::testing::Values(
        // The six cells the shift opens at the end of the row are erased, not trusted.
        EditCase{"RowMovedLeftDeletesCharacters", true, kPageSize, Text(8, 5, kFox), Text(2, 5, kFox),
                 kCsi + "5;2H" + kCsi + "6P" + kCsi + "73C" + kCsi + "K" + kCsi + "H"},
        EditCase{"RowMovedRightInsertsBlanks", true, kPageSize, Text(2, 5, kFox), Text(5, 5, kFox),
                 kCsi + "5;2H" + kCsi + "3@   " + kCsi + "H"},
        EditCase{"NoEraseToTheEndOfAWiderRow",
                 true,
                 {100, 30},
                 Text(5, 5, kFox),
                 Text(2, 5, kFox),
                 kCsi + "5;2H" + kCsi + "3P" + kCsi + "76C   " + kCsi + "H"},
        EditCase{"BlankRunIsErased", true, kPageSize, kRowOfX,
                 Text(1, 5, "A") + Text(40, 5, "B") + Text(41, 5, std::string(40, 'x')),
                 kCsi + "5HA" + kCsi + "38X" + kCsi + "38CB" + kCsi + "H"},
        EditCase{"BlankRunIsWrittenWhereErasesLoseTheColours", false, kPageSize, kRowOfX,
                 Text(1, 5, "A") + Text(40, 5, "B") + Text(41, 5, std::string(40, 'x')),
                 kCsi + "5HA" + std::string(38, ' ') + "B" + kCsi + "H"}),
    [](const ::testing::TestParamInfo<EditCase>& testInfo) { return std::string(testInfo.param.name); });

// The colours go out before the erase because CSI J fills the screen with the background then set.
// That leaves one glyph to write: 27 bytes in all, against over two thousand when blanks are sent
// as glyphs.
TEST(Renderer, FirstFrameErasesTheScreenInItsCommonestBlank) {
  TerminalProfile profile;
  Renderer renderer(profile);
  EXPECT_EQ(renderer.Render(PageWith({{10, 5, {'X', kGrey}}}), CursorPosition{1, 1}),
            kCsi + "0;37;40m" + kCsi + "H" + kCsi + "J" + kCsi + "5;10HX" + kCsi + "H");
}

// What a widescroll step costs on a terminal that erases and edits its rows: each row
// shifted by the ten columns the window moved and the ten cells it opens written, but
// for one nearly blank row, where writing the few cells that change is shorter.
struct ScrollCase {
  const char* name;
  // `from` and `to` are indexes into widescroll::ScrollWindows, counted from 0; the window at
  // `from` is on the screen when the step begins.
  int from;
  int to;
  const char* shift;
  std::size_t shiftedRows;
  // The exact length of the frame, so a change in how the renderer picks its moves, colours or
  // edits shows here even when it makes the frame shorter.
  std::size_t bytes;
};

class WidescrollStep : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(WidescrollStep, ShiftsEveryRowAndWritesTheOpenedCells) {
  const ScrollCase& step = GetParam();
  TerminalProfile profile;
  Renderer renderer(profile);
  renderer.Render(widescroll::ScrollWindows[static_cast<std::size_t>(step.from)], CursorPosition{1, 1});
  const std::string frame =
      renderer.Render(widescroll::ScrollWindows[static_cast<std::size_t>(step.to)], CursorPosition{1, 1});
  std::size_t shifts = 0;
  // Going on one byte after a match cannot count a shift twice, since the sequence has its escape
  // byte only at its start.
  for (std::size_t at = frame.find(step.shift); at != std::string::npos; at = frame.find(step.shift, at + 1)) ++shifts;
  EXPECT_EQ(shifts, step.shiftedRows);
  EXPECT_EQ(frame.size(), step.bytes);
}

// Moving the window right deletes ten characters in a row (P) and so opens cells at its right end;
// moving left inserts ten (@) at its left. The 24 shifts take 5 bytes each, 120 in all, so most of
// the frame is the opened cells with their colours and moves.
INSTANTIATE_TEST_SUITE_P(Renderer, WidescrollStep,
                         ::testing::Values(ScrollCase{"Right", 0, 1, "\x1b[10P", 24, 1133},
                                           ScrollCase{"Left", 1, 0, "\x1b[10@", 24, 1095},
                                           ScrollCase{"RightInTheMiddle", 4, 5, "\x1b[10P", 24, 1367}),
                         [](const ::testing::TestParamInfo<ScrollCase>& testInfo) {
                           return std::string(testInfo.param.name);
                         });

}  // namespace
}  // namespace console::ansi
