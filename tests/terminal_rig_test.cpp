// The real-terminal rig on small shell scripts, then the console demo on a real
// pseudo-terminal: its picture, its keys, and the terminal given back on every way out.
#include "terminal_rig.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <string>

#include "detached_run.h"
#include "screen_expect.h"

namespace {

using rig::Colour;
using rig::ExpectedCell;
using rig::PaletteColour;
using rig::ProcessEvent;
using rig::TerminalRig;

constexpr const char* kShell = "/bin/sh";
// Limit for the waits that are meant to time out. It has to stay well under the five seconds the
// quiet script sleeps, or its wait for the exit would succeed.
constexpr rig::Duration kShortWait{300};

// clang-format off
rig::LaunchOptions Shell(const std::string& script, rig::TerminalSize size = {}) {
  return rig::LaunchOptions{{kShell, "-c", script}, size, {}, {}};
}
// clang-format on

bool EndedWith(const TerminalRig& terminal, ProcessEvent::Kind kind, int value) {
  // A program that is still running has no ending yet; the test for it comes first, so that case
  // gives false and nothing empty is dereferenced.
  const auto ending = terminal.Ending();
  return ending && ending->kind == kind && ending->value == value;
}

// --- The rig itself ------------------------------------------------------------------

TEST(TerminalRig, ReadsGlyphsColoursBlinkAndCursorAsLibvtermShowsThem) {
  // The doubled backslashes leave the octal escapes to the shell's printf, and the output goes to
  // /dev/tty because standard output is captured apart from the screen. The three octal bytes
  // before the cursor move are the full block in UTF-8.
  TerminalRig terminal(
      Shell("printf '\\033[31;44mA\\033[5;92mB\\033[25;38;2;170;85;0mC\\033[0m\\342\\226\\210\\033[3;7H\\a\\a' "
            ">/dev/tty; exit 3"));
  ASSERT_TRUE(terminal.WaitForExit()) << terminal.ScreenText();
  EXPECT_TRUE(EndedWith(terminal, ProcessEvent::Kind::Exited, 3));
  // clang-format off
  const std::string mismatches = rig::CompareCells(terminal, {1, 1, 4, 1}, [](int col, int) {
    // Code 31 is palette entry 1, 44 is entry 4 and 92 is the bright green, 8 + 2 = 10. The blue
    // background stays through C, since that sequence only ends the blink and changes the
    // foreground; after the reset both colours are the terminal's defaults.
    const ExpectedCell cells[] = {{U'A', PaletteColour(1), PaletteColour(4), false},
                                  {U'B', PaletteColour(10), PaletteColour(4), true},
                                  {U'C', rig::RgbColour(0xAA, 0x55, 0x00), PaletteColour(4), false},
                                  {U'█', Colour{}, Colour{}, false}};
    // Cells are counted from 1, as the terminal counts them, hence the minus one. The rectangle is
    // column, row, width and height, so four columns use the four entries exactly.
    return cells[col - 1];
  });
  // clang-format on
  EXPECT_EQ(mismatches, "");
  // The control names the row first: 3;7 is row 3, column 7.
  EXPECT_EQ(terminal.Cursor().col, 7);
  EXPECT_EQ(terminal.Cursor().row, 3);
  EXPECT_EQ(terminal.BellCount(), 2);
  EXPECT_TRUE(terminal.PenIsDefault());
}

TEST(TerminalRig, AnswersQueriesAndKeepsStandardOutputOffTheScreen) {
  // Without line mode, head gets the reply although no newline follows it, and without echo the
  // reply is not drawn on the screen. The status query is answered with the four bytes Esc [ 0 n,
  // which is why head stops after four.
  TerminalRig terminal(
      Shell("stty -icanon -echo min 1; printf '\\033[5n' >/dev/tty; head -c 4 | od -An -c; echo to-stdout"));
  ASSERT_TRUE(terminal.WaitForExit()) << terminal.StandardError();
  EXPECT_NE(terminal.StandardOutput().find("033   [   0   n"), std::string::npos) << terminal.StandardOutput();
  EXPECT_NE(terminal.StandardOutput().find("to-stdout"), std::string::npos);
  EXPECT_EQ(terminal.ScreenText().find("to-stdout"), std::string::npos);
  // The script changes the settings with stty and never puts them back, so an empty difference
  // here would mean the comparison sees nothing.
  EXPECT_NE(rig::SettingsDifference(terminal.SettingsAtStart(), terminal.SettingsNow()), "");
}

// A slow link: the reply is not there 200 ms after the query, and comes later.
TEST(TerminalRig, HoldsRepliesBackForTheLinksRoundTrip) {
  // With min 0 time 2 a read gives up after two tenths of a second and returns nothing, which head
  // takes as the end of input, so "soon:" stays empty. With min 1 time 0 the second head blocks
  // until the held reply comes.
  rig::LaunchOptions options = Shell(
      "stty -icanon -echo min 0 time 2; printf '\\033[5n' >/dev/tty; echo \"soon: $(head -c 4 | od -An -c)\"; "
      "stty min 1 time 0; echo \"later: $(head -c 4 | od -An -c)\"");
  // Has to be longer than the first read's 200 ms. With a shorter delay the first head would take
  // the reply and the second would wait for one that never comes.
  options.replyDelay = rig::Duration{600};
  TerminalRig terminal(options);
  ASSERT_TRUE(terminal.WaitForExit()) << terminal.StandardError();
  EXPECT_NE(terminal.StandardOutput().find("soon: \n"), std::string::npos) << terminal.StandardOutput();
  EXPECT_NE(terminal.StandardOutput().find("later:  033   [   0   n"), std::string::npos) << terminal.StandardOutput();
}

TEST(TerminalRig, FollowsModesTheProgramSwitches) {
  // In order: autowrap off, cursor hidden, alternate screen on, one push of kitty keyboard flags,
  // cursor style 2, and a window title that the bell character ends.
  TerminalRig terminal(
      Shell("printf '\\033[?7l\\033[?25l\\033[?1049h\\033[>1u\\033[2 q\\033]0;x?7h\\a' >/dev/tty; exit 0"));
  ASSERT_TRUE(terminal.WaitForExit());
  // The title holds the text ?7h, which looks like the end of the control that turns autowrap on.
  // A tracker that did not skip the title's contents could report Set here.
  EXPECT_EQ(terminal.Modes().LastAction(rig::kAutowrapMode), rig::ModeAction::Reset);
  EXPECT_FALSE(terminal.Cursor().visible);
  EXPECT_TRUE(terminal.AlternateScreenSeen());
  EXPECT_TRUE(terminal.Modes().AlternateScreenEverRequested());
  EXPECT_EQ(terminal.Modes().KittyStackDepth(), 1);
  EXPECT_EQ(terminal.Modes().LastCursorStyle(), 2);
}

TEST(TerminalRig, ResizesTheTerminalAndTheProgramHearsOfIt) {
  // A shell runs its trap only once the command in the foreground has returned, so the loop sleeps
  // in short steps to answer the resize soon.
  TerminalRig terminal(Shell("trap 'stty size' WINCH; echo ready; while :; do sleep 0.02; done"));
  // The word "ready" is printed after the trap is set. A resize before that would be lost, since
  // the default action for SIGWINCH is to ignore it.
  ASSERT_TRUE(terminal.WaitUntil([&] { return !terminal.StandardOutput().empty(); }));
  terminal.Resize({100, 30});
  // stty prints rows before columns, so a size of 100 by 30 reads "30 100".
  EXPECT_TRUE(terminal.WaitUntil([&] { return terminal.StandardOutput().find("30 100") != std::string::npos; }))
      << terminal.StandardOutput();
  EXPECT_EQ(terminal.Size().columns, 100);
}

TEST(TerminalRig, RunsTheProgramAsAJobThatStopsContinuesAndIsKilled) {
  TerminalRig terminal(Shell("while :; do sleep 0.02; done"));
  terminal.SendSignal(SIGTSTP);
  // Each signal waits until the one before has taken effect. SIGCONT discards a stop signal that
  // is still pending, so sent too early it could cancel the stop and this wait would fail.
  ASSERT_TRUE(terminal.WaitForStop());
  terminal.SendSignal(SIGCONT);
  ASSERT_TRUE(terminal.WaitForContinue());
  terminal.SendSignal(SIGTERM);
  ASSERT_TRUE(terminal.WaitForExit());
  EXPECT_TRUE(EndedWith(terminal, ProcessEvent::Kind::Killed, SIGTERM));
}

TEST(TerminalRig, WaitsAreBoundedAndReportTheTimeout) {
  // The word goes to standard output and not to the screen, and the sleep then keeps the program
  // alive but silent. So the text and the exit both time out, while the wait for quiet succeeds
  // with the program still running.
  TerminalRig terminal(Shell("echo quiet; sleep 5"));
  EXPECT_FALSE(terminal.WaitForText(1, "never shown", kShortWait));
  EXPECT_TRUE(terminal.WaitForQuiet());
  EXPECT_FALSE(terminal.WaitForExit(kShortWait));
}

TEST(TerminalRig, RunsAProgramWithoutAControllingTerminal) {
  // The tty command reports on standard input and fails when that is no terminal; the semicolon
  // lets the script go on, so the status is the 4 of the last command.
  const rig::DetachedResult result = rig::RunDetached({kShell, "-c", "tty; echo complaint >&2; exit 4"});
  ASSERT_TRUE(result.ending);
  EXPECT_EQ(result.ending->value, 4);
  EXPECT_NE(result.standardOutput.find("not a tty"), std::string::npos);
  EXPECT_EQ(result.standardError, "complaint\n");
}

// --- The console demo on a real terminal -----------------------------------------------

constexpr int kStatusRow = 20;
// The picture's row where a break leaves its ^C, counted before the final scroll. The endings test
// takes one off for that scroll and looks at row 21.
constexpr int kRestingRow = 22;
constexpr int kPictureColumns = 79;  // column 80 holds each row's last digit
constexpr const char* kGridTopRow = "ABCDEFGHIJKLMNOP";
constexpr const char* kRuntimeErrorReport = "Runtime error 101 at 0001:0002.\r\n";
// The VGA palette, PC order, as 0xRRGGBB.
constexpr unsigned kVgaRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// The PC character set's glyphs for codes 1 to 31, then the one for 127. Drawn from column 1, a
// glyph's column is its code up to 31: the bullet, code 7, stands in column 7.
constexpr const char32_t* kControlGlyphs = U"☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂";
// The 48 glyphs for codes 176 to 223 of the same set, in code order.
constexpr const char32_t* kHighGlyphs = U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀";

std::string DemoBinary() { return CONSOLE_DEMO_BINARY; }

rig::LaunchOptions Demo(rig::TerminalSize size = {}, rig::EnvironmentChanges environment = {}) {
  return rig::LaunchOptions{{DemoBinary()}, size, std::move(environment), {}};
}

// The top left text and the last digit, 25 % 10 = 5 in the bottom right corner, show that both
// ends of the page are drawn, and the hidden cursor shows that the demo holds the terminal. Tests
// wait for all three before they type or compare, so that they don't act on half a picture.
bool WaitForPicture(TerminalRig& terminal) {
  return terminal.WaitUntil([&] {
    return terminal.RowText(1).starts_with(kGridTopRow) && terminal.Cell(80, 25).glyph == U'5' &&
           !terminal.Cursor().visible;
  });
}

std::string StatusText(const TerminalRig& terminal) { return terminal.Text(kStatusRow, 1, kPictureColumns); }

// The number must be 0 to 15, as it indexes the table unchecked. Palette mode needs a conversion
// because the orders differ: PC colour 1 is blue, while a terminal's entry 1 is red.
Colour PcColour(int pc, bool trueColour) {
  if (!trueColour) return rig::PcPaletteColour(pc);
  const unsigned rgb = kVgaRgb[pc];
  // Each cast keeps the low eight bits. Colour 6 is 0xAA5500, which gives 0xAA, 0x55 and 0x00.
  return rig::RgbColour(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                        static_cast<std::uint8_t>(rgb));
}

// What a well-behaved program leaves: the terminal as the rig started it.
std::string RestorationFaults(const TerminalRig& terminal, const termios& settings) {
  // Faults are collected instead of stopping at the first, so one failed test names everything
  // left behind; an empty string means the terminal is as it was.
  std::string faults = rig::SettingsDifference(terminal.SettingsAtStart(), settings);
  const rig::ModeTracker& modes = terminal.Modes();
  if (!terminal.Cursor().visible) faults += "cursor hidden; ";
  // Only a last action of Reset is a fault, so a program that never touched autowrap passes too.
  if (modes.LastAction(rig::kAutowrapMode) == rig::ModeAction::Reset) faults += "autowrap left off; ";
  if (!terminal.PenIsDefault()) faults += "colours not reset; ";
  // Having used the alternate screen at all counts, even if the program left it again: the picture
  // has to stay on the normal screen after the end.
  if (terminal.AlternateScreenSeen() || modes.AlternateScreenEverRequested()) faults += "alternate screen used; ";
  if (modes.KittyStackDepth() != 0) faults += "kitty keyboard flags left pushed; ";
  // One pop too many would take away flags that the surrounding program, such as a shell, had
  // pushed for itself.
  if (modes.KittyPopsPastEmpty() != 0) faults += "kitty keyboard flags popped past the program's own; ";
  if (modes.LastAction(rig::kMetaSendsEscapeMode) == rig::ModeAction::Set) faults += "Alt as Esc left on; ";
  if (modes.LastCursorStyle().value_or(0) != 0) faults += "cursor style not the default; ";
  return faults;
}

// Reads the settings at the moment of the call, so the program must have ended or stopped before,
// or its own raw settings are reported as a fault.
std::string RestorationFaults(const TerminalRig& terminal) {
  return RestorationFaults(terminal, terminal.SettingsNow());
}

class ConsoleDemoPicture : public testing::TestWithParam<bool> {};

TEST_P(ConsoleDemoPicture, ShowsEveryColourBlinkAndGlyphAsTheTerminalDrawsThem) {
  const bool trueColour = GetParam();
  rig::EnvironmentChanges environment;
  if (trueColour) environment["COLORTERM"] = "truecolor";
  TerminalRig terminal(Demo({}, environment));
  ASSERT_TRUE(WaitForPicture(terminal)) << terminal.ScreenText();

  // The column picks the foreground and the row the background: column 3 of row 2 is a C in colour
  // 2 on colour 1.
  EXPECT_EQ(rig::CompareCells(terminal, {1, 1, 16, 8},
                              [&](int col, int row) {
                                return ExpectedCell{static_cast<char32_t>(U'A' + col - 1),
                                                    PcColour(col - 1, trueColour), PcColour(row - 1, trueColour),
                                                    false};
                              }),
            "");
  EXPECT_EQ(rig::CompareCells(terminal, {1, 9, 16, 1},
                              [&](int col, int) {
                                return ExpectedCell{U'*', PcColour(col - 1, trueColour), PcColour(1, trueColour), true};
                              }),
            "");
  // The blank area beside the grid: 63 columns from 17 end at column 79, just short of the digits.
  EXPECT_EQ(rig::CompareCells(terminal, {17, 1, 63, 8},
                              [&](int, int) {
                                return ExpectedCell{U' ', {}, PcColour(0, trueColour), {}};
                              }),
            "");
  EXPECT_EQ(rig::CompareGlyphs(terminal, 1, 10, {kControlGlyphs}), "");
  // The glyph run above ends at column 32, so this cell needs a check of its own. The small dot
  // must not be mixed up with the bullet in column 7.
  EXPECT_EQ(terminal.Cell(34, 10).glyph, U'∙');
  EXPECT_EQ(rig::CompareGlyphs(terminal, 1, 11, {kHighGlyphs}), "");
  // Each row ends in the last digit of its number, so rows 10 and 20 both show 0.
  EXPECT_EQ(rig::CompareCells(terminal, {80, 1, 1, 25},
                              [&](int, int row) {
                                return ExpectedCell{static_cast<char32_t>(U'0' + row % 10), PcColour(10, trueColour),
                                                    PcColour(0, trueColour), false};
                              }),
            "");
}

INSTANTIATE_TEST_SUITE_P(Colours, ConsoleDemoPicture, testing::Bool(), [](const testing::TestParamInfo<bool>& test) {
  return std::string(test.param ? "TrueColour" : "Palette");
});

struct KeyCase {
  const char* name;
  const char* bytes;
  // Keys without a character of their own give two codes, 0 and then the key's scan code.
  const char* codes;  // what the demo's status row shows, the x typed after it included
};

class ConsoleDemoKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(ConsoleDemoKeys, ArriveAsPcCodes) {
  TerminalRig terminal(Demo());
  ASSERT_TRUE(WaitForPicture(terminal)) << terminal.ScreenText();
  terminal.Type(GetParam().bytes);
  // The x, code 120, marks the end: once it shows, whatever the key before it produced is on the
  // row as well. For the Up key the whole row reads "Keys: 0 72 120".
  terminal.Type("x");
  ASSERT_TRUE(terminal.WaitForText(kStatusRow, " 120")) << StatusText(terminal);
  EXPECT_EQ(StatusText(terminal), std::string("Keys: ") + GetParam().codes + " 120");
}

// The control keys show that the terminal driver no longer acts on them: Ctrl-C arrives as 3
// instead of interrupting, and Ctrl-S as 19 instead of holding the output. The byte 127 that
// Backspace sends becomes the PC's 8.
INSTANTIATE_TEST_SUITE_P(AsTerminalsSendThem, ConsoleDemoKeys,
                         testing::Values(KeyCase{"UpCsi", "\x1b[A", "0 72"}, KeyCase{"RightSs3", "\x1bOC", "0 77"},
                                         KeyCase{"AltSAsEscPrefix", "\x1bs", "0 31"}, KeyCase{"CtrlS", "\x13", "19"},
                                         KeyCase{"CtrlC", "\x03", "3"}, KeyCase{"CtrlZ", "\x1a", "26"},
                                         KeyCase{"BackspaceAsDel", "\x7f", "8"},
                                         KeyCase{"CtrlRightWithModifier", "\x1b[1;5C", "0 116"},
                                         KeyCase{"DeleteCsiTilde", "\x1b[3~", "0 83"}),
                         [](const testing::TestParamInfo<KeyCase>& test) { return std::string(test.param.name); });

TEST(ConsoleDemo, BellRingsForCharacterSevenAndWhenAToneStarts) {
  TerminalRig terminal(Demo());
  ASSERT_TRUE(WaitForPicture(terminal));
  terminal.Type("b");
  ASSERT_TRUE(terminal.WaitForText(kStatusRow, "Keys: 98"));
  // The count runs from the start of the program, so exactly one also shows that drawing the
  // picture rang nothing.
  EXPECT_EQ(terminal.BellCount(), 1);
  terminal.Type("t");
  ASSERT_TRUE(terminal.WaitForText(kStatusRow, "Keys: 98 116"));
  EXPECT_EQ(terminal.BellCount(), 2);
}

struct EndingCase {
  const char* name;
  const char* keys;  // typed, or else
  // Zero means no signal, and then the keys are typed instead.
  int signal;        // sent
  ProcessEvent::Kind kind;
  int value;
};

class ConsoleDemoEndings : public testing::TestWithParam<EndingCase> {};

TEST_P(ConsoleDemoEndings, GiveTheTerminalBackAndLeaveThePicture) {
  const EndingCase& ending = GetParam();
  TerminalRig terminal(Demo());
  ASSERT_TRUE(WaitForPicture(terminal)) << terminal.ScreenText();
  if (ending.signal != 0) {
    terminal.SendSignal(ending.signal);
  } else {
    terminal.Type(ending.keys);
  }
  ASSERT_TRUE(terminal.WaitForExit()) << terminal.ScreenText();
  EXPECT_TRUE(EndedWith(terminal, ending.kind, ending.value))
      << "ended " << static_cast<int>(terminal.Ending()->kind) << " " << terminal.Ending()->value << "\n"
      << terminal.StandardError();
  EXPECT_EQ(RestorationFaults(terminal), "");
  // A fatal signal gives the terminal back without the scroll, so the picture's top row is still
  // in row 1. The checks further down fit only an orderly exit.
  if (ending.kind == ProcessEvent::Kind::Killed) {
    EXPECT_TRUE(terminal.RowText(1).starts_with(kGridTopRow)) << terminal.ScreenText();
    return;
  }
  // The picture fills all 25 rows: it scrolls up once for the shell's clean line.
  ASSERT_FALSE(terminal.Scrollback().empty());
  EXPECT_TRUE(terminal.Scrollback().back().starts_with(kGridTopRow)) << terminal.ScreenText();
  // Both the break key and the four break signals end with status 255, and only then does ^C stand
  // below the picture.
  const bool afterBreak = ending.value == 255;
  EXPECT_EQ(terminal.Text(kRestingRow - 1, 1, kPictureColumns), afterBreak ? "^C" : "") << terminal.ScreenText();
  EXPECT_EQ(terminal.RowText(25), "");
  EXPECT_EQ(terminal.Cursor().col, 1);
  EXPECT_EQ(terminal.Cursor().row, 25);
  // The picture and the way back go to the terminal itself, so a redirected standard output gets
  // none of it.
  EXPECT_EQ(terminal.StandardOutput(), "");
}

// The byte 0x1c is Ctrl-\, the break key. The break signals must end in a normal exit with 255,
// while the segmentation fault has to stay a death by signal, so that the parent sees the real
// cause.
INSTANTIATE_TEST_SUITE_P(EveryWayOut, ConsoleDemoEndings,
                         testing::Values(EndingCase{"OwnEnd", "q", 0, ProcessEvent::Kind::Exited, 0},
                                         EndingCase{"BreakKey", "\x1c", 0, ProcessEvent::Kind::Exited, 255},
                                         EndingCase{"Interrupt", "", SIGINT, ProcessEvent::Kind::Exited, 255},
                                         EndingCase{"Terminate", "", SIGTERM, ProcessEvent::Kind::Exited, 255},
                                         EndingCase{"HangUp", "", SIGHUP, ProcessEvent::Kind::Exited, 255},
                                         EndingCase{"Quit", "", SIGQUIT, ProcessEvent::Kind::Exited, 255},
                                         EndingCase{"Segfault", "s", 0, ProcessEvent::Kind::Killed, SIGSEGV}),
                         [](const testing::TestParamInfo<EndingCase>& test) { return std::string(test.param.name); });

TEST(ConsoleDemo, RuntimeErrorReportComesOnStandardOutputAfterTheTerminalIsBack) {
  TerminalRig terminal(Demo());
  ASSERT_TRUE(WaitForPicture(terminal));
  terminal.Type("e");
  ASSERT_TRUE(terminal.WaitForExit()) << terminal.ScreenText();
  EXPECT_TRUE(EndedWith(terminal, ProcessEvent::Kind::Exited, 101));
  EXPECT_EQ(terminal.StandardOutput(), kRuntimeErrorReport);
  EXPECT_EQ(RestorationFaults(terminal), "");
  // The state after the exit can't show which came first, the report or the restored terminal.
  // This record holds the terminal as it was when the first byte of standard output came.
  ASSERT_TRUE(terminal.AtFirstStandardOutput());
  const rig::FirstStandardOutput& then = *terminal.AtFirstStandardOutput();
  EXPECT_EQ(rig::SettingsDifference(terminal.SettingsAtStart(), then.terminalSettings), "");
  EXPECT_TRUE(then.cursorVisible);
  EXPECT_NE(then.autowrap, rig::ModeAction::Reset);
}

// Sent from outside, SIGTTIN and SIGTTOU stop the program as SIGTSTP does.
class StoppedFromOutside : public testing::TestWithParam<int> {};

TEST_P(StoppedFromOutside, GivesTheTerminalBackAndContinueTakesItAndRepaints) {
  TerminalRig terminal(Demo());
  ASSERT_TRUE(WaitForPicture(terminal));
  terminal.SendSignal(GetParam());
  ASSERT_TRUE(terminal.WaitForStop());
  // What the program wrote just before it stopped may still be on its way to the screen, so the
  // check waits until nothing more comes.
  ASSERT_TRUE(terminal.WaitForQuiet());
  EXPECT_EQ(RestorationFaults(terminal), "");
  // Clears the screen and writes a shell's line over the top row. The old picture is gone, so the
  // later wait for it can succeed only if the program repaints.
  terminal.WriteFromAnotherProgram("\x1b[H\x1b[2J$ fg\r\n");
  ASSERT_TRUE(terminal.WaitForText(1, "$ fg"));

  terminal.SendSignal(SIGCONT);
  ASSERT_TRUE(terminal.WaitForContinue());
  ASSERT_TRUE(WaitForPicture(terminal)) << terminal.ScreenText();
  // Being continued, the program must have taken its own settings again, so here a difference is
  // wanted.
  EXPECT_NE(rig::SettingsDifference(terminal.SettingsAtStart(), terminal.SettingsNow()), "");
  terminal.Type("q");
  ASSERT_TRUE(terminal.WaitForExit());
  EXPECT_EQ(RestorationFaults(terminal), "");
}

// The abbreviated signal name, such as TSTP, has only letters, as a test name needs.
INSTANTIATE_TEST_SUITE_P(ConsoleDemo, StoppedFromOutside, testing::Values(SIGTSTP, SIGTTIN, SIGTTOU),
                         [](const testing::TestParamInfo<int>& test) { return std::string(sigabbrev_np(test.param)); });

// An interactive dash runs the program as a job; stopped from outside, the program gives
// the terminal back to the shell, which takes fg as a command and brings it back.
TEST(ConsoleDemo, StoppedFromOutsideUnderAJobControlShellComesBackWithFg) {
  // Its prompt and job reports go to the terminal, not to the rig's pipes.
  TerminalRig terminal(rig::LaunchOptions{
      {"/bin/dash", "-c", "exec /bin/dash -i >/dev/tty 2>&1"}, {}, {{"PS1", "$ "}, {"ENV", std::nullopt}}, {}});
  // The prompt shows that dash has started and reads commands.
  ASSERT_TRUE(terminal.WaitForText(1, "$")) << terminal.ScreenText();
  terminal.Type(DemoBinary() + "\r");
  ASSERT_TRUE(WaitForPicture(terminal)) << terminal.ScreenText();
  // The terminal's answers to the program's queries are the program's to read, not the shell's.
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.UnreadInput() == 0; }));
  // The number of a job's group is also the process number of its first process, here the demo, so
  // this signal reaches the demo and not the shell.
  kill(terminal.ForegroundGroup(), SIGTTIN);
  // The shell writes this report once it has noticed the stop, so fg is not typed before the shell
  // is back.
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.ScreenText().find("Stopped") != std::string::npos; }))
      << terminal.ScreenText();
  ASSERT_TRUE(terminal.WaitForQuiet());
  EXPECT_EQ(RestorationFaults(terminal), "");
  terminal.Type("fg\r");
  // The old picture can't satisfy this wait: the check before fg found the cursor visible, and the
  // wait needs it hidden again.
  ASSERT_TRUE(WaitForPicture(terminal)) << terminal.ScreenText();
  terminal.Type("q");
  ASSERT_TRUE(terminal.WaitUntil([&] {
    // The row's text comes without the prompt's trailing space, while the cursor stands after it,
    // in column 3.
    return terminal.RowText(terminal.Cursor().row) == "$" && terminal.Cursor().col == 3;
  })) << terminal.ScreenText();
  EXPECT_EQ(RestorationFaults(terminal), "");
  terminal.Type("exit\r");
  ASSERT_TRUE(terminal.WaitForExit());
}

TEST(ConsoleDemo, PushesTheLinesAlreadyShownIntoTheScrollback) {
  rig::LaunchOptions options = Demo();
  options.shownBefore = "$ make\r\nbuilt\r\n$ console_demo\r\n";
  TerminalRig terminal(options);
  ASSERT_TRUE(WaitForPicture(terminal)) << terminal.ScreenText();
  std::string scrolledOff;
  // Trailing spaces are cut and the lines joined with bars, so one search checks both the text and
  // the order. On a blank line the search finds nothing, and npos + 1 wraps to 0, which leaves an
  // empty string.
  for (const std::string& line : terminal.Scrollback())
    scrolledOff += line.substr(0, line.find_last_not_of(' ') + 1) + "|";
  EXPECT_NE(scrolledOff.find("$ make|built|$ console_demo|"), std::string::npos) << scrolledOff;
}

TEST(ConsoleDemo, WithoutAControllingTerminalSaysSoInOneLineAndExitsWithOne) {
  const rig::DetachedResult result = rig::RunDetached({DemoBinary()});
  ASSERT_TRUE(result.ending);
  EXPECT_EQ(result.ending->kind, ProcessEvent::Kind::Exited);
  EXPECT_EQ(result.ending->value, 1);
  EXPECT_EQ(result.standardOutput, "");
  // Needed before the next check: for an empty string both find and size() - 1 give npos, and the
  // comparison would pass.
  ASSERT_FALSE(result.standardError.empty());
  // The first newline is also the last character, so the message is exactly one line.
  EXPECT_EQ(result.standardError.find('\n'), result.standardError.size() - 1) << result.standardError;
}

TEST(ConsoleDemo, SmallTerminalShowsTheSizeNoticeUntilItIsLargeEnough) {
  TerminalRig terminal(Demo({70, 20}));
  ASSERT_TRUE(terminal.WaitUntil([&] {
    const std::string screen = terminal.ScreenText();
    // The notice names the size needed as well as the size the terminal has now.
    return screen.find("80 x 25") != std::string::npos && screen.find("70 x 20") != std::string::npos;
  })) << terminal.ScreenText();
  // A key typed at the notice is dropped: nothing acts that cannot be seen.
  terminal.Type("b");
  // A bell would show that the key was acted on; the wait has to run out without one.
  EXPECT_FALSE(terminal.WaitUntil([&] { return terminal.BellCount() > 0; }, rig::kDefaultQuiet));
  EXPECT_EQ(terminal.ScreenText().find(kGridTopRow), std::string::npos);

  terminal.Resize({80, 25});
  ASSERT_TRUE(WaitForPicture(terminal)) << terminal.ScreenText();
  EXPECT_EQ(StatusText(terminal), "") << "no key reached the program";
  terminal.Type("b");
  ASSERT_TRUE(terminal.WaitForText(kStatusRow, "Keys: 98")) << StatusText(terminal);
  // The same key now rings once. A count of two would mean that the one typed at the notice had
  // been kept and acted on later.
  EXPECT_EQ(terminal.BellCount(), 1);
}

}  // namespace
