// The console model on the scripted host: cells, cursor, colours, keys, tones, the
// break request and the program end.
#include "console.h"

#include <gtest/gtest.h>

#include "scripted_host.h"

namespace {

using console::Cell;
using console::Console;
using console::CursorPosition;
using testing_support::EventKind;
using testing_support::HostEvent;
using testing_support::ScriptedHost;

// The fixture gives each test a fresh scripted host and a console started on it. The tests drive
// the console, then look in two places: its own page and cursor for what was written, and the
// host's event list and presented picture for what reached the outside.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { screen.InitConsole(); }

  Cell At(int col, int row) const { return console::CellAt(screen.VisiblePage, col, row); }
  // The casts keep the low eight bits, so 257 would arrive as column 1; coordinates given here
  // must stay within 0 to 255.
  void Goto(int col, int row) { screen.GotoXY(static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row)); }
  int RunToEnd(const std::function<void()>& program) { return ScriptedHost::Run(program); }

  // Declared before the console, which is built from it, so it is constructed first and destroyed
  // last.
  ScriptedHost host;
  Console screen{host};
};

TEST_F(ConsoleTest, GotoXYOffTheScreenLeavesTheCursorWhereItWas) {
  struct Case {
    int col, row;
  };
  for (Case off : {Case{0, 5}, Case{81, 5}, Case{26, 26}, Case{0, 0}, Case{5, 0}}) {
    // Going back to a known place each time means a wrong move in one case cannot hide or spoil
    // the next. In {26, 26} the column is valid and the row alone is off the screen.
    Goto(10, 7);
    Goto(off.col, off.row);
    EXPECT_EQ(screen.Cursor(), (CursorPosition{10, 7})) << off.col << "," << off.row;
  }
  Goto(80, 25);
  EXPECT_EQ(screen.Cursor(), (CursorPosition{80, 25}));
}

TEST_F(ConsoleTest, WriteCharFollowsTheConsoleWriteRules) {
  struct Case {
    const char* what;
    CursorPosition from;
    std::uint8_t ch;
    CursorPosition to;
    bool cellWritten;
  };
  // clang-format off
  const Case cases[] = {
      {"column 80 wraps", {80, 10}, 'X', {1, 11}, true},
      {"backspace in column 1", {1, 7}, 8, {1, 7}, false},
      {"backspace in column 5", {5, 7}, 8, {4, 7}, false},
      {"tab is a glyph", {3, 7}, 9, {4, 7}, true},
      {"carriage return", {30, 7}, 13, {1, 7}, false},
      {"line feed keeps the column", {30, 7}, 10, {30, 8}, false},
      {"bell", {30, 7}, 7, {30, 7}, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    // A cleared page makes the blank expected in the cases that write nothing meaningful, since
    // row 7 is used by several of them.
    screen.ClearScreen();
    Goto(c.from.col, c.from.row);
    screen.WriteChar(c.ch);
    EXPECT_EQ(screen.Cursor(), c.to) << c.what;
    // This looks at the cell the cursor started from, not where it ended: the tab leaves code 9
    // there, while a backspace from column 5 leaves column 5 blank.
    EXPECT_EQ(At(c.from.col, c.from.row).character, c.cellWritten ? c.ch : ' ') << c.what;
  }
  EXPECT_EQ(host.EventsOf(EventKind::Bell).size(), 1u);
}

TEST_F(ConsoleTest, WritingInTheLastCellScrollsTheScreen) {
  screen.SetColors(14, 1);
  Goto(1, 1);
  screen.WriteChar('A');
  Goto(1, 2);
  screen.WriteChar('B');
  Goto(80, 25);
  screen.WriteChar('X');
  // The X was written at (80, 25) and the scroll carried it up a row. Its attribute is 1 * 16 + 14
  // = 0x1E, which the new bottom row takes as well.
  EXPECT_EQ(At(80, 24), (Cell{'X', 0x1E}));
  EXPECT_EQ(At(1, 1), (Cell{'B', 0x1E})) << "row 1 is lost, row 2 moves up";
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(At(col, 25), (Cell{' ', 0x1E}));
  EXPECT_EQ(screen.Cursor(), (CursorPosition{1, 25}));
}

TEST_F(ConsoleTest, WriteLineEndScrollsOnlyOnTheLastRow) {
  Goto(5, 10);
  screen.WriteChar('Q');
  Goto(7, 10);
  screen.WriteLineEnd();
  EXPECT_EQ(screen.Cursor(), (CursorPosition{1, 11}));
  EXPECT_EQ(At(5, 10).character, 'Q');
  Goto(7, 25);
  screen.WriteLineEnd();
  EXPECT_EQ(screen.Cursor(), (CursorPosition{1, 25}));
  // The first line end left Q in row 10; the second, given on row 25, scrolled it to row 9.
  EXPECT_EQ(At(5, 9).character, 'Q');
}

TEST_F(ConsoleTest, SetColorsBuildsTheAttribute) {
  struct Case {
    std::uint8_t fg, bg;
    console::Attribute expected;
  };
  // The low four bits of the foreground stay in place, its bit 4 becomes the blink bit 128, and
  // the background keeps three bits. So (30, 1) gives 14 + 128 + 16 = 158, and (7, 9) gives 7 + (9
  // - 8) * 16 = 23.
  const Case cases[] = {{7, 9, 23}, {30, 1, 158}, {15, 2, 47}, {7, 0, 7}, {8, 0, 8}, {16, 0, 128}};
  for (const Case& c : cases) {
    screen.SetColors(c.fg, c.bg);
    EXPECT_EQ(screen.CurrentAttribute, c.expected) << int(c.fg) << "," << int(c.bg);
  }
}

TEST_F(ConsoleTest, ClearScreenFillsEveryCellInTheCurrentColours) {
  Goto(40, 12);
  screen.SetColors(14, 0);
  screen.ClearScreen();
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(At(col, row), (Cell{' ', 14}));
  EXPECT_EQ(screen.Cursor(), (CursorPosition{1, 1}));
}

TEST(ConsoleStart, TheFirstClearUsesTheColoursUnderTheCursorWithoutBlink) {
  // The start values have to be set before InitConsole reads them, so this test builds its own
  // host instead of using the fixture, whose SetUp has already made that call.
  ScriptedHost host;
  host.startAttribute = 159;
  host.startCursor = {12, 20};
  Console screen(host);
  screen.InitConsole();
  EXPECT_EQ(screen.Cursor(), (CursorPosition{12, 20}));
  screen.ClearScreen();
  // 159 is 128 + 31; dropping the blink bit leaves 31.
  EXPECT_EQ(console::CellAt(screen.VisiblePage, 80, 25), (Cell{' ', 31}));
}

TEST_F(ConsoleTest, ReadCellCharReadsWithoutMoving) {
  Goto(3, 4);
  screen.WriteText("hi");
  Goto(4, 4);
  EXPECT_EQ(screen.ReadCellChar(), 'i');
  EXPECT_EQ(screen.Cursor(), (CursorPosition{4, 4}));
}

TEST_F(ConsoleTest, PutScreenImageCopiesOnlyThePrefix) {
  console::ScreenImage image;
  image.fill(0xB1);
  screen.SetColors(2, 0);
  Goto(9, 9);
  // At two bytes a cell and 80 cells a row, 1760 bytes are 11 full rows, so (80, 11) is the last
  // cell copied and (1, 12) the first left alone.
  screen.PutScreenImage(image.data(), 1760);
  EXPECT_EQ(At(80, 11), (Cell{0xB1, 0xB1}));
  EXPECT_EQ(At(1, 12), (Cell{' ', 7}));
  EXPECT_EQ(screen.Cursor(), (CursorPosition{9, 9}));
  EXPECT_EQ(screen.CurrentAttribute, 2);
}

TEST_F(ConsoleTest, AnExtendedKeyReadsAsZeroThenItsScanCode) {
  host.TypeExtended(77);
  host.TypeCode(3);
  EXPECT_EQ(screen.ReadKey(), 0);
  EXPECT_EQ(screen.PendingScanCode, 77);
  // Counted after the first read, which had to wait for the key, so that a present made by the
  // second read would show as a difference.
  const std::size_t presentsBefore = host.EventsOf(EventKind::Present).size();
  EXPECT_EQ(screen.ReadKey(), 77);
  EXPECT_EQ(host.EventsOf(EventKind::Present).size(), presentsBefore) << "the scan code needs no wait";
  EXPECT_EQ(screen.ReadKey(), 3) << "Ctrl-C is an ordinary key";
}

TEST_F(ConsoleTest, TheDisplayIsCurrentWheneverTheProgramWaits) {
  // Queued in advance so that the ReadKey below has a key to return.
  host.TypeCode('a');
  Goto(2, 2);
  screen.WriteChar('Z');
  screen.ReadKey();
  EXPECT_EQ(console::CellAt(host.presentedPage, 2, 2).character, 'Z');
  EXPECT_EQ(host.presentedCursor, (CursorPosition{3, 2}));
  Goto(4, 4);
  screen.Delay(10);
  EXPECT_EQ(host.presentedCursor, (CursorPosition{4, 4}));
}

TEST_F(ConsoleTest, ToneSoundsAtThePcTimerPitch) {
  // 1193182 / 18 is about 66288, more than the timer's 16-bit divisor can hold, so this pitch
  // gives no sound, and neither does 0.
  screen.Tone(18);
  screen.Tone(0);
  screen.Delay(0);
  EXPECT_TRUE(host.EventsOf(EventKind::ToneStart).empty());
  EXPECT_TRUE(host.EventsOf(EventKind::Sleep).empty());
  screen.Tone(500);
  screen.Delay(125);
  screen.NoTone();
  const auto tones = host.EventsOf(EventKind::ToneStart);
  ASSERT_EQ(tones.size(), 1u);
  // The divisor is a whole number: 1193182 / 500 rounds to 2386, and 1193182 / 2386 is about
  // 500.08.
  EXPECT_NEAR(tones[0].value, 500.08, 0.005);
  EXPECT_EQ(host.EventsOf(EventKind::Sleep), (std::vector<HostEvent>{{EventKind::Sleep, 125}}));
  EXPECT_EQ(host.EventsOf(EventKind::ToneStop).size(), 1u);
}

struct ExitLog {
  std::vector<int> order;
  Console* screen = nullptr;
};
// The exit procedures are plain functions registered with a null argument, so they find the log
// through this pointer. It must be set before EndProgram runs them.
ExitLog* activeLog = nullptr;
void LogFirst(void*) { activeLog->order.push_back(1); }
void LogSecondAndRegisterLate(void*) {
  activeLog->order.push_back(2);
  // Registers a procedure while the exit procedures are already running; as the newest it goes
  // next, ahead of LogFirst, which gives the order 2, 3, 1.
  activeLog->screen->AddExitProcedure({[](void*) { activeLog->order.push_back(3); }, nullptr});
}

TEST_F(ConsoleTest, EndProgramRunsTheExitProceduresNewestFirstAndKeepsTheScreen) {
  ExitLog log{{}, &screen};
  activeLog = &log;
  screen.AddExitProcedure({&LogFirst, nullptr});
  screen.AddExitProcedure({&LogSecondAndRegisterLate, nullptr});
  screen.WriteText("kept");
  Goto(1, 15);
  EXPECT_EQ(RunToEnd([&] { screen.EndProgram(0); }), 0);
  EXPECT_EQ(log.order, (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(host.presentedCursor, (CursorPosition{1, 15}));
  EXPECT_EQ(console::CellAt(host.presentedPage, 1, 1).character, 'k');
  EXPECT_TRUE(host.released);
  EXPECT_EQ(RunToEnd([&] { screen.EndProgram(300); }), 300 % 256);
  // The log is a local of this test, so the pointer is cleared before it would dangle.
  activeLog = nullptr;
}

TEST_F(ConsoleTest, ABreakWhileWaitingForAKeyEndsWithCaretC) {
  screen.SetColors(14, 0);
  Goto(5, 3);
  host.TypeBreak();
  host.Type("never read");
  EXPECT_EQ(RunToEnd([&] { screen.ReadKey(); }), 255);
  EXPECT_EQ(At(5, 3), (Cell{'^', 14}));
  EXPECT_EQ(At(6, 3), (Cell{'C', 14}));
  // After ^C the cursor goes to the start of the next row, from row 3 to row 4.
  EXPECT_EQ(host.presentedCursor, (CursorPosition{1, 4}));
  EXPECT_EQ(host.KeysLeft(), 0u) << "queued keys are discarded";
}

TEST_F(ConsoleTest, ABreakWhileBusyActsAtTheNextConsoleWrite) {
  host.BreakDuringNextSleep();
  host.Type("x");
  screen.Delay(125);
  // Tone, NoTone and GotoXY neither read a key nor write, so the break raised during the delay
  // stays pending through all three.
  screen.Tone(500);
  screen.NoTone();
  screen.GotoXY(1, 1);
  EXPECT_TRUE(screen.BreakPending) << "only the flag is set until a key read or write";
  EXPECT_EQ(RunToEnd([&] { screen.WriteChar('!'); }), 255);
  // The character is written before the break is acted on, so ^ follows it in column 2.
  EXPECT_EQ(At(1, 1).character, '!');
  EXPECT_EQ(At(2, 1).character, '^');
  EXPECT_EQ(host.KeysLeft(), 0u);
}

}  // namespace
