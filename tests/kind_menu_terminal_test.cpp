// The real appgen on a pseudo-terminal: its kind menu as libvterm shows it, the
// highlight moving on arrow keys as terminals send them, and Esc giving the terminal back.
#include <gtest/gtest.h>

#include <string>

#include "ansi_art.h"
#include "colours.h"
#include "cp437.h"
#include "screen_expect.h"
#include "terminal_rig.h"

namespace {

using rig::ExpectedCell;
using rig::PaletteColour;
using rig::TerminalRig;

// A label fills columns 26 to 37, and its leading blanks are part of it.
constexpr int kLabelColumn = 26;
constexpr int kLabelWidth = 12;
constexpr int kFirstMenuRow = 18;
constexpr int kLastMenuRow = 24;
constexpr int kScrolledOnce = 1;
rig::LaunchOptions Appgen() { return rig::LaunchOptions{{APPGEN_BINARY}, {}, {}, {}}; }

picture_tools::ArtPicture MenuPicture() {
  return picture_tools::ReadAnsiArt(std::string(SOURCE_DIR) + "/appgen/art/kind_menu.ans");
}

// A space's foreground and blink cannot be seen, so they are not compared.
ExpectedCell Shown(console::Cell cell) {
  // The first field is the glyph as Unicode, because the terminal shows Unicode while the picture
  // holds code page 437 characters. The two fields left empty are foreground and blink.
  ExpectedCell expected{
      console::Cp437ToUnicode(cell.character), {}, rig::PcPaletteColour(console::BackgroundOf(cell.attribute)), {}};
  if (cell.character != ' ') {
    expected.foreground = rig::PcPaletteColour(console::ForegroundOf(cell.attribute));
    expected.blink = console::BlinksIn(cell.attribute);
  }
  return expected;
}

// The three signs together mean a drawn menu: the first label, the A in column 65 of the bottom
// row, and a hidden cursor. Mind the argument order: Text takes the row and then a column range,
// while Cell takes the column and then the row.
bool WaitForMenu(TerminalRig& terminal) {
  return terminal.WaitUntil([&] {
    return terminal.Text(kFirstMenuRow, 30, 37) == "ANSi.APP" && terminal.Cell(65, 25).glyph == U'A' &&
           !terminal.Cursor().visible;
  });
}

// The menu row whose label has the green background, or 0 when none or several have.
int HighlightedRow(const TerminalRig& terminal) {
  // The probe is the last label column, 26 + 12 - 1 = 37. Rows start at 18, so 0 cannot be
  // mistaken for a real row.
  int found = 0;
  for (int row = kFirstMenuRow; row <= kLastMenuRow; ++row) {
    if (terminal.Cell(kLabelColumn + kLabelWidth - 1, row).background != rig::PcPaletteColour(console::kGreen))
      continue;
    // A second green row gives 0, so a move caught between its two redraws does not pass for a
    // finished one.
    if (found != 0) return 0;
    found = row;
  }
  return found;
}

// The row is read again on each check, since a typed key takes time to reach the screen.
bool WaitForHighlight(TerminalRig& terminal, int row) {
  return terminal.WaitUntil([&] { return HighlightedRow(terminal) == row; });
}

TEST(KindMenuTerminal, ShowsThePictureWithItsGlyphsAndColours) {
  TerminalRig terminal(Appgen());
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  // WaitForMenu looks at a few cells only; the comparison of the whole screen needs the output to
  // have settled.
  ASSERT_TRUE(terminal.WaitForQuiet());
  const picture_tools::ArtPicture menu = MenuPicture();
  EXPECT_EQ(rig::CompareCells(terminal, {1, 1, console::kColumns, console::kRows},
                              [&](int col, int row) { return Shown(menu.At(col, row)); }),
            "");
  EXPECT_EQ(HighlightedRow(terminal), kFirstMenuRow);
}

// The name becomes part of the test's name; down and up hold the bytes typed for each key.
struct ArrowCase {
  const char* name;
  const char* down;
  const char* up;
};

// The fixture adds nothing of its own; TEST_P needs a class that carries the parameter.
class KindMenuTerminalArrows : public testing::TestWithParam<ArrowCase> {};

TEST_P(KindMenuTerminalArrows, MoveTheHighlightAndWrapAround) {
  TerminalRig terminal(Appgen());
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  terminal.Type(GetParam().down);
  ASSERT_TRUE(WaitForHighlight(terminal, 19)) << terminal.ScreenText();
  // Column 26 is a leading blank of the label, so this shows that the green is gone from the
  // padding as well.
  EXPECT_EQ(terminal.Cell(kLabelColumn, kFirstMenuRow).background, rig::PcPaletteColour(0))
      << "row 18 is redrawn plain";
  // The label of row 18 has four leading blanks, so its first letter stands in column 26 + 4 = 30.
  EXPECT_EQ(terminal.Cell(30, kFirstMenuRow).foreground, rig::PcPaletteColour(7));
  EXPECT_EQ(terminal.Cell(31, 19).foreground, rig::PcPaletteColour(15)) << "the V of VGA.APP; a blank shows none";
  // From row 19 the first up reaches row 18 and the second wraps to row 24.
  terminal.Type(GetParam().up);
  terminal.Type(GetParam().up);
  ASSERT_TRUE(WaitForHighlight(terminal, kLastMenuRow)) << terminal.ScreenText();
  EXPECT_EQ(terminal.Text(kLastMenuRow, kLabelColumn, kLabelColumn + kLabelWidth - 1), "    DiST.APP");
}

// A hex escape takes in every hex digit that follows it. Here [ and O end it after 1b; a letter
// from A to F directly behind it would change the byte. The names must be unique and free of
// punctuation, as GoogleTest demands of test names.
INSTANTIATE_TEST_SUITE_P(AsTerminalsSendThem, KindMenuTerminalArrows,
                         testing::Values(ArrowCase{"Csi", "\x1b[B", "\x1b[A"}, ArrowCase{"Ss3", "\x1bOB", "\x1bOA"},
                                         ArrowCase{"CapitalLetters", "P", "H"}),
                         [](const testing::TestParamInfo<ArrowCase>& test) { return std::string(test.param.name); });

TEST(KindMenuTerminal, EscEndsWithStatusZeroLeavingTheMenuAndTheTerminalAsFound) {
  TerminalRig terminal(Appgen());
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  // Moving first makes the final screen differ from the start picture, so the check on row 19
  // below shows that the last state was kept.
  terminal.Type("\x1b[B");
  ASSERT_TRUE(WaitForHighlight(terminal, 19)) << terminal.ScreenText();
  // Esc is also the first byte of the arrow sequences. Waiting for the highlight above keeps this
  // lone byte apart from the arrow typed before it.
  terminal.Type("\x1b");
  ASSERT_TRUE(terminal.WaitForExit()) << terminal.ScreenText();

  const auto ending = terminal.Ending();
  ASSERT_TRUE(ending);
  EXPECT_EQ(ending->kind, rig::ProcessEvent::Kind::Exited);
  EXPECT_EQ(ending->value, 0);
  EXPECT_EQ(rig::SettingsDifference(terminal.SettingsAtStart(), terminal.SettingsNow()), "");
  EXPECT_TRUE(terminal.Cursor().visible);
  EXPECT_TRUE(terminal.PenIsDefault());
  // This accepts a program that did not touch autowrap as well as one that switched it back on.
  EXPECT_NE(terminal.Modes().LastAction(rig::kAutowrapMode), rig::ModeAction::Reset);
  EXPECT_EQ(terminal.Modes().KittyStackDepth(), 0);
  // No cursor style sent at all counts the same as a last style of 0.
  EXPECT_EQ(terminal.Modes().LastCursorStyle().value_or(0), 0);
  EXPECT_FALSE(terminal.AlternateScreenSeen());
  EXPECT_EQ(terminal.StandardOutput(), "");

  // The menu fills all 25 rows: it scrolls up once, so the shell gets a clean bottom row.
  EXPECT_EQ(HighlightedRow(terminal), 19 - kScrolledOnce) << "the menu stays on screen\n" << terminal.ScreenText();
  // The credit stands in row 23 of the picture, so after one scroll it is in row 22.
  EXPECT_EQ(terminal.Text(23 - kScrolledOnce, 64, 78), "VeXoLaN v1.2 By");
  EXPECT_EQ(terminal.RowText(25), "");
  EXPECT_EQ(terminal.Cursor().row, 25);
  EXPECT_EQ(terminal.Cursor().col, 1);
}

}  // namespace
