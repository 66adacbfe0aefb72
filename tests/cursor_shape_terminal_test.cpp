// The cursor on a real terminal after the end: a shape control only where the program
// set a shape of its own, and then the terminal's own shape back, once: the style the
// terminal reported at start (libvterm answers the DECRQSS), or DECSCUSR 0 where no
// answer came. The reply is never read as a key.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "terminal_rig.h"

namespace {

using rig::TerminalRig;
using namespace std::chrono_literals;

// A user's steady bar, set in the terminal before the program starts.
constexpr char kUsersSteadyBar[] = "\x1b[6 q";
constexpr int kSteadyBar = 6;
constexpr int kDefaultStyle = 0;
constexpr int kDemoStatusRow = 20;
// Later than the way out waits for the start-up replies: as if none came.
constexpr rig::Duration kNoReplyInTime = 1500ms;

rig::LaunchOptions WithTheUsersBar(std::vector<std::string> argv) {
  rig::LaunchOptions options{std::move(argv), {80, 25}, {}};
  options.shownBefore = kUsersSteadyBar;
  return options;
}

// Neither program sets a shape: it hides the cursor and shows the terminal's own.
struct ProgramEnding {
  const char* name;
  const char* binary;
  std::string keys;  // after the first screen, to the end
};

void PrintTo(const ProgramEnding& ending, std::ostream* out) { *out << ending.name; }

class NoShapeControl : public testing::TestWithParam<ProgramEnding> {};

TEST_P(NoShapeControl, FromAProgramThatSetsNoShape) {
  TerminalRig terminal(WithTheUsersBar({GetParam().binary}));
  ASSERT_TRUE(terminal.WaitUntil([&] { return !terminal.Cursor().visible; })) << terminal.ScreenText();
  ASSERT_TRUE(terminal.WaitForQuiet());
  for (const char key : GetParam().keys) {
    terminal.Type(std::string(1, key));
    terminal.WaitForQuiet();
  }
  ASSERT_TRUE(terminal.WaitForExit()) << terminal.ScreenText();
  EXPECT_EQ(terminal.Modes().CursorStyleCount(), 0) << "the user's bar was touched";
  EXPECT_EQ(terminal.Modes().CursorStyleQueryCount(), 1);
  EXPECT_TRUE(terminal.Cursor().visible);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(BothPrograms, NoShapeControl, testing::Values(
    ProgramEnding{"AppgenMenuEsc",   APPGEN_BINARY,     "\x1b"},
    ProgramEnding{"AppgenFormEsc",   APPGEN_BINARY,     "\rab\x1b"},
    ProgramEnding{"AppgenBreak",     APPGEN_BINARY,     "\r\x1c"},
    ProgramEnding{"WidescrollEsc",   WIDESCROLL_BINARY, "\x1b"}),
    [](const testing::TestParamInfo<ProgramEnding>& test) { return std::string(test.param.name); });
// clang-format on

// The demo sets a block cursor on c; every ending gives the user's bar back, once.
struct DemoEnding {
  const char* name;
  const char* keys;
  int signal;
};

void PrintTo(const DemoEnding& ending, std::ostream* out) { *out << ending.name; }

class TheTerminalsOwnShape : public testing::TestWithParam<DemoEnding> {};

TEST_P(TheTerminalsOwnShape, ComesBackOnceAsTheTerminalReportedIt) {
  TerminalRig terminal(WithTheUsersBar({CONSOLE_DEMO_BINARY}));
  ASSERT_TRUE(terminal.WaitForText(1, "ABCDEFGHIJKLMNOP")) << terminal.ScreenText();
  terminal.Type("x");
  ASSERT_TRUE(terminal.WaitForText(kDemoStatusRow, "Keys: 120")) << terminal.ScreenText();
  EXPECT_EQ(terminal.Text(kDemoStatusRow, 1, 79), "Keys: 120") << "the style reply was read as keys";
  terminal.Type("c");
  ASSERT_TRUE(terminal.WaitForText(kDemoStatusRow, "Keys: 120 99"));
  EXPECT_EQ(terminal.Modes().LastCursorStyle(), 2) << "the demo's block";
  if (GetParam().signal != 0) {
    terminal.SendSignal(GetParam().signal);
  } else {
    terminal.Type(GetParam().keys);
  }
  ASSERT_TRUE(terminal.WaitForExit()) << terminal.ScreenText();
  EXPECT_EQ(terminal.Modes().LastCursorStyle(), kSteadyBar);
  EXPECT_EQ(terminal.Modes().CursorStyleCount(), 2) << "the block, then the bar once";
  EXPECT_TRUE(terminal.Cursor().visible);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryWayOut, TheTerminalsOwnShape, testing::Values(
    DemoEnding{"OwnEnd",       "q",    0},
    DemoEnding{"BreakKey",     "\x1c", 0},
    DemoEnding{"RuntimeError", "e",    0},
    DemoEnding{"Terminate",    "",     SIGTERM},
    DemoEnding{"Segfault",     "s",    0}),
    [](const testing::TestParamInfo<DemoEnding>& test) { return std::string(test.param.name); });
// clang-format on

TEST(TheTerminalsOwnShapeUnreported, ComesBackAsTheDefaultStyle) {
  rig::LaunchOptions options = WithTheUsersBar({CONSOLE_DEMO_BINARY});
  options.replyDelay = kNoReplyInTime;
  TerminalRig terminal(options);
  ASSERT_TRUE(terminal.WaitForText(1, "ABCDEFGHIJKLMNOP")) << terminal.ScreenText();
  terminal.Type("c");
  ASSERT_TRUE(terminal.WaitForText(kDemoStatusRow, "Keys: 99"));
  terminal.Type("q");
  ASSERT_TRUE(terminal.WaitForExit()) << terminal.ScreenText();
  EXPECT_EQ(terminal.Modes().LastCursorStyle(), kDefaultStyle);
  EXPECT_EQ(terminal.Modes().CursorStyleCount(), 2);
}

}  // namespace
