// The real-terminal rig on small shell scripts, then the console demo on a real
// pseudo-terminal: its picture, its keys, and the terminal given back on every way out.
#include <signal.h>

#include <gtest/gtest.h>

#include <string>

#include "detached_run.h"
#include "screen_expect.h"
#include "terminal_rig.h"

namespace {

using rig::Colour;
using rig::ExpectedCell;
using rig::PaletteColour;
using rig::ProcessEvent;
using rig::TerminalRig;

constexpr const char* kShell = "/bin/sh";
constexpr rig::Duration kShortWait{300};

rig::LaunchOptions Shell(const std::string& script, rig::TerminalSize size = {}) {
  return rig::LaunchOptions{{kShell, "-c", script}, size, {}};
}

bool EndedWith(const TerminalRig& terminal, ProcessEvent::Kind kind, int value) {
  const auto ending = terminal.Ending();
  return ending && ending->kind == kind && ending->value == value;
}

// --- The rig itself ------------------------------------------------------------------

TEST(TerminalRig, ReadsGlyphsColoursBlinkAndCursorAsLibvtermShowsThem) {
  TerminalRig terminal(Shell(
      "printf '\\033[31;44mA\\033[5;92mB\\033[25;38;2;170;85;0mC\\033[0m\\342\\226\\210\\033[3;7H\\a\\a' >/dev/tty; exit 3"));
  ASSERT_TRUE(terminal.WaitForExit()) << terminal.ScreenText();
  EXPECT_TRUE(EndedWith(terminal, ProcessEvent::Kind::Exited, 3));
  const std::string mismatches = rig::CompareCells(terminal, {1, 1, 4, 1}, [](int col, int) {
    const ExpectedCell cells[] = {{U'A', PaletteColour(1), PaletteColour(4), false},
                                  {U'B', PaletteColour(10), PaletteColour(4), true},
                                  {U'C', rig::RgbColour(0xAA, 0x55, 0x00), PaletteColour(4), false},
                                  {U'█', Colour{}, Colour{}, false}};
    return cells[col - 1];
  });
  EXPECT_EQ(mismatches, "");
  EXPECT_EQ(terminal.Cursor().col, 7);
  EXPECT_EQ(terminal.Cursor().row, 3);
  EXPECT_EQ(terminal.BellCount(), 2);
  EXPECT_TRUE(terminal.PenIsDefault());
}

TEST(TerminalRig, AnswersQueriesAndKeepsStandardOutputOffTheScreen) {
  TerminalRig terminal(Shell("stty -icanon -echo min 1; printf '\\033[5n' >/dev/tty; head -c 4 | od -An -c; echo to-stdout"));
  ASSERT_TRUE(terminal.WaitForExit()) << terminal.StandardError();
  EXPECT_NE(terminal.StandardOutput().find("033   [   0   n"), std::string::npos) << terminal.StandardOutput();
  EXPECT_NE(terminal.StandardOutput().find("to-stdout"), std::string::npos);
  EXPECT_EQ(terminal.ScreenText().find("to-stdout"), std::string::npos);
  EXPECT_NE(rig::SettingsDifference(terminal.SettingsAtStart(), terminal.SettingsNow()), "");
}

TEST(TerminalRig, FollowsModesTheProgramSwitches) {
  TerminalRig terminal(Shell("printf '\\033[?7l\\033[?25l\\033[?1049h\\033[>1u\\033[2 q\\033]0;x?7h\\a' >/dev/tty; exit 0"));
  ASSERT_TRUE(terminal.WaitForExit());
  EXPECT_EQ(terminal.Modes().LastAction(rig::kAutowrapMode), rig::ModeAction::Reset);
  EXPECT_FALSE(terminal.Cursor().visible);
  EXPECT_TRUE(terminal.AlternateScreenSeen());
  EXPECT_TRUE(terminal.Modes().AlternateScreenEverRequested());
  EXPECT_EQ(terminal.Modes().KittyStackDepth(), 1);
  EXPECT_EQ(terminal.Modes().LastCursorStyle(), 2);
}

TEST(TerminalRig, ResizesTheTerminalAndTheProgramHearsOfIt) {
  TerminalRig terminal(Shell("trap 'stty size' WINCH; echo ready; while :; do sleep 0.02; done"));
  ASSERT_TRUE(terminal.WaitUntil([&] { return !terminal.StandardOutput().empty(); }));
  terminal.Resize({100, 30});
  EXPECT_TRUE(terminal.WaitUntil([&] { return terminal.StandardOutput().find("30 100") != std::string::npos; }))
      << terminal.StandardOutput();
  EXPECT_EQ(terminal.Size().columns, 100);
}

TEST(TerminalRig, RunsTheProgramAsAJobThatStopsContinuesAndIsKilled) {
  TerminalRig terminal(Shell("while :; do sleep 0.02; done"));
  terminal.SendSignal(SIGTSTP);
  ASSERT_TRUE(terminal.WaitForStop());
  terminal.SendSignal(SIGCONT);
  ASSERT_TRUE(terminal.WaitForContinue());
  terminal.SendSignal(SIGTERM);
  ASSERT_TRUE(terminal.WaitForExit());
  EXPECT_TRUE(EndedWith(terminal, ProcessEvent::Kind::Killed, SIGTERM));
}

TEST(TerminalRig, WaitsAreBoundedAndReportTheTimeout) {
  TerminalRig terminal(Shell("echo quiet; sleep 5"));
  EXPECT_FALSE(terminal.WaitForText(1, "never shown", kShortWait));
  EXPECT_TRUE(terminal.WaitForQuiet());
  EXPECT_FALSE(terminal.WaitForExit(kShortWait));
}

TEST(TerminalRig, RunsAProgramWithoutAControllingTerminal) {
  const rig::DetachedResult result = rig::RunDetached({kShell, "-c", "tty; echo complaint >&2; exit 4"});
  ASSERT_TRUE(result.ending);
  EXPECT_EQ(result.ending->value, 4);
  EXPECT_NE(result.standardOutput.find("not a tty"), std::string::npos);
  EXPECT_EQ(result.standardError, "complaint\n");
}

}  // namespace
