// The real widescroll in an 80 x 25 pseudo-terminal read back through libvterm: the
// windows as the terminal draws them, the arrow keys as terminals send them, the bell
// at the ends, and the terminal given back on both ways out.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <thread>

#include "ansi_art.h"
#include "cp437.h"
#include "screen_expect.h"
#include "terminal_rig.h"

namespace {

using rig::ExpectedCell;
using rig::ProcessEvent;
using rig::TerminalRig;

constexpr int kWindowStep = 10;
constexpr int kLastWindow = 8;
constexpr int kBreakExitCode = 255;

const std::string kRightCsi = "\x1b[C";
const std::string kRightSs3 = "\x1bOC";
const std::string kLeftCsi = "\x1b[D";
const std::string kLeftSs3 = "\x1bOD";
const std::string kTab = "\t";
const std::string kEsc = "\x1b";
const std::string kBreak = "\x1c";  // Ctrl-\, the terminal's break request

const picture_tools::ArtPicture& Picture() {
  static const picture_tools::ArtPicture picture =
      picture_tools::ReadAnsiArt(std::string(SOURCE_DIR) + "/widescroll/art/wide_picture.ans");
  return picture;
}

// Cell (col, row) of window k as the terminal must show it. A blank glyph shows no
// foreground, so only its background is compared.
ExpectedCell WindowCell(int window, int col, int row) {
  const console::Cell cell = Picture().At(window * kWindowStep + col, row);
  const char32_t glyph = console::Cp437ToUnicode(cell.character);
  ExpectedCell expected{glyph, {}, rig::PcPaletteColour(console::BackgroundOf(cell.attribute)), false};
  if (glyph != U' ') expected.foreground = rig::PcPaletteColour(console::ForegroundOf(cell.attribute));
  return expected;
}

// clang-format off
std::string WindowDifferences(const TerminalRig& terminal, int window, int rows = console::kRows) {
  return rig::CompareCells(terminal, {1, 1, console::kColumns, rows},
                           [window](int col, int row) { return WindowCell(window, col, row); });
}
// After the end: the window fills all 25 rows, so it has scrolled up once for the
// shell's line, its top row gone into the scrollback.
constexpr int kScrolledOnce = 1;
std::string EndedWindowDifferences(const TerminalRig& terminal, int window) {
  return rig::CompareCells(terminal, {1, 1, console::kColumns, console::kRows - kScrolledOnce},
                           [window](int col, int row) { return WindowCell(window, col, row + kScrolledOnce); });
}
// clang-format on

bool WaitForWindow(TerminalRig& terminal, int window) {
  return terminal.WaitUntil([&] { return WindowDifferences(terminal, window).empty() && !terminal.Cursor().visible; });
}

rig::LaunchOptions Widescroll() { return rig::LaunchOptions{{WIDESCROLL_BINARY}, {80, 25}, {}, {}}; }

// What the program must give back: the terminal as the rig started it.
std::string RestorationFaults(const TerminalRig& terminal) {
  std::string faults = rig::SettingsDifference(terminal.SettingsAtStart(), terminal.SettingsNow());
  if (!terminal.Cursor().visible) faults += "cursor hidden; ";
  if (terminal.Modes().LastAction(rig::kAutowrapMode) == rig::ModeAction::Reset) faults += "autowrap left off; ";
  if (!terminal.PenIsDefault()) faults += "colours not reset; ";
  if (terminal.Modes().KittyStackDepth() != 0) faults += "kitty keyboard flags left pushed; ";
  if (terminal.Modes().KittyPopsPastEmpty() != 0) faults += "kitty keyboard flags popped past the program's own; ";
  return faults;
}

void ExpectEnded(const TerminalRig& terminal, int exitCode) {
  const auto ending = terminal.Ending();
  ASSERT_TRUE(ending);
  EXPECT_EQ(ending->kind, ProcessEvent::Kind::Exited);
  EXPECT_EQ(ending->value, exitCode);
  EXPECT_EQ(RestorationFaults(terminal), "");
  EXPECT_EQ(terminal.StandardOutput(), "");
}

TEST(WidescrollTerminal, ShowsWindowZeroWithItsGlyphsAndColours) {
  TerminalRig terminal(Widescroll());
  ASSERT_TRUE(WaitForWindow(terminal, 0)) << WindowDifferences(terminal, 0);
  EXPECT_EQ(terminal.Text(24, 1, 16), "Use the ◄ and ►");
  EXPECT_EQ(terminal.BellCount(), 0);
}

struct ArrowCase {
  const char* name;
  std::string right;
  std::string left;
};
void PrintTo(const ArrowCase& arrows, std::ostream* out) { *out << arrows.name; }

class WidescrollArrows : public testing::TestWithParam<ArrowCase> {};

TEST_P(WidescrollArrows, StepTenColumnsAtATime) {
  TerminalRig terminal(Widescroll());
  ASSERT_TRUE(WaitForWindow(terminal, 0));
  terminal.Type(GetParam().right + GetParam().right);
  ASSERT_TRUE(WaitForWindow(terminal, 2)) << WindowDifferences(terminal, 2);
  terminal.Type(GetParam().left);
  ASSERT_TRUE(WaitForWindow(terminal, 1)) << WindowDifferences(terminal, 1);
  terminal.Type(kTab);
  ASSERT_TRUE(WaitForWindow(terminal, kLastWindow)) << WindowDifferences(terminal, kLastWindow);
  EXPECT_EQ(terminal.BellCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(AsTerminalsSendThem, WidescrollArrows,
                         testing::Values(ArrowCase{"Csi", kRightCsi, kLeftCsi}, ArrowCase{"Ss3", kRightSs3, kLeftSs3}),
                         [](const testing::TestParamInfo<ArrowCase>& test) { return std::string(test.param.name); });

TEST(WidescrollTerminal, RingsTheBellAtEitherEndOnly) {
  TerminalRig terminal(Widescroll());
  ASSERT_TRUE(WaitForWindow(terminal, 0));
  terminal.Type(kLeftCsi + kRightCsi);
  ASSERT_TRUE(WaitForWindow(terminal, 1));
  EXPECT_EQ(terminal.BellCount(), 1);
  terminal.Type(kTab + kRightCsi + kLeftCsi);
  ASSERT_TRUE(WaitForWindow(terminal, kLastWindow - 1));
  EXPECT_EQ(terminal.BellCount(), 2);
}

TEST(WidescrollTerminal, EscEndsWithStatusZeroLeavingTheWindowAndTheTerminalRestored) {
  TerminalRig terminal(Widescroll());
  ASSERT_TRUE(WaitForWindow(terminal, 0));
  terminal.Type(kRightCsi);
  ASSERT_TRUE(WaitForWindow(terminal, 1));
  terminal.Type(kEsc);
  ASSERT_TRUE(terminal.WaitForExit()) << terminal.ScreenText();
  ExpectEnded(terminal, 0);
  EXPECT_EQ(EndedWindowDifferences(terminal, 1), "");
  EXPECT_EQ(terminal.RowText(console::kRows), "");
  EXPECT_EQ(terminal.Cursor().col, 1);
  EXPECT_EQ(terminal.Cursor().row, console::kRows);
}

TEST(WidescrollTerminal, TheBreakRequestEndsWith255AndShowsCaretC) {
  TerminalRig terminal(Widescroll());
  ASSERT_TRUE(WaitForWindow(terminal, 0));
  const rig::CursorState start = terminal.Cursor();
  terminal.Type(kBreak);
  ASSERT_TRUE(terminal.WaitForExit()) << terminal.ScreenText();
  ExpectEnded(terminal, kBreakExitCode);
  // ^C stands where the cursor was, on the top row, which the scroll for the shell's
  // line has taken into the scrollback.
  ASSERT_EQ(start.row, 1);
  ASSERT_FALSE(terminal.Scrollback().empty());
  EXPECT_EQ(terminal.Scrollback().back().substr(static_cast<std::size_t>(start.col - 1), 2), "^C");
  EXPECT_EQ(terminal.Cursor().col, 1);
  EXPECT_EQ(terminal.Cursor().row, console::kRows);
}

// Esc typed with Left at the left end, whose beep keeps the program busy; the program is
// held stopped while more is typed for it, so that the rest still waits unread when the
// Esc ends it. None of it may reach the shell.
TEST(WidescrollTerminal, KeysTypedAfterEscNeverReachTheShell) {
  constexpr rig::Duration kPastTheBeep{200};  // the beep lasts 125 ms
  const std::string typedAhead(2000, 'x');
  TerminalRig terminal(Widescroll());
  ASSERT_TRUE(WaitForWindow(terminal, 0));
  terminal.Type(kLeftCsi + kEsc);
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.BellCount() == 1; }));
  terminal.SendSignal(SIGSTOP);
  ASSERT_TRUE(terminal.WaitForStop()) << "ended before it could be stopped";
  terminal.Type(typedAhead);
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.UnreadInput() == typedAhead.size(); }));
  std::this_thread::sleep_for(kPastTheBeep);
  terminal.SendSignal(SIGCONT);
  ASSERT_TRUE(terminal.WaitForExit()) << terminal.ScreenText();
  ExpectEnded(terminal, 0);
  EXPECT_EQ(terminal.UnreadInput(), 0u) << "left for the shell to run";
}

}  // namespace
