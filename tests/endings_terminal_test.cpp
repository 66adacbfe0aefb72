// Where the shell comes back after every ending of both programs, on a real terminal:
// the program runs under a shell that prints a prompt once it has ended, and the
// prompt must start column 1 of the line below the picture (scrolled up once where
// that line is past the bottom), with the picture itself left as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scratch_directory.h"
#include "terminal_rig.h"

namespace {

namespace fs = std::filesystem;
using rig::ProcessEvent;
using rig::TerminalRig;

constexpr char kShell[] = "/bin/sh";
constexpr char kPrompt[] = "PROMPT>";
// Runs the program ($0), then prints the prompt on the terminal and exits as it did.
constexpr char kUnderAShell[] = "\"$0\"; status=$?; printf 'PROMPT>' > /dev/tty; exit $status";
constexpr char kReportToTheTerminal[] = "\"$0\" > /dev/tty; status=$?; printf 'PROMPT>' > /dev/tty; exit $status";

constexpr char kEsc[] = "\x1b";
constexpr char kEnter[] = "\r";
constexpr char kCtrlS[] = "\x13";
constexpr char kBreak[] = "\x1c";  // Ctrl-\, the break key
constexpr int kBreakStatus = 255;
constexpr int kAccessDeniedStatus = 5;
constexpr int kFormTitleRow = 2;
constexpr char kFormTitle[] = "[VoRTeQ] ANSi Artist";
constexpr char kUntypedFileName[] = "\u2219\u2219-ANSi.APP";
constexpr char kAccessDeniedReport[] = "Runtime error 005 at 0001:0042.\r\n";
constexpr int kExitScreenUploadRow = 9;
// The exit screen leaves the cursor on row 15, below its eleven rows.
constexpr int kBelowTheExitScreenCursor = 16;
constexpr rig::TerminalSize kPage{80, 25};
constexpr rig::TerminalSize kOneRowShort{80, 24};
constexpr rig::Duration kPastEveryEscDeadline{600};

using Glyphs = std::vector<std::u32string>;  // the rows of the screen, top first

Glyphs Snapshot(const TerminalRig& terminal) {
  Glyphs rows;
  for (int row = 1; row <= terminal.Size().rows; ++row) {
    std::u32string glyphs;
    for (int col = 1; col <= terminal.Size().columns; ++col) glyphs += terminal.Cell(col, row).glyph;
    rows.push_back(glyphs);
  }
  return rows;
}

// The rows of `before` that differ from the screen now, the screen read `shift` rows lower.
std::string Differences(const Glyphs& before, const TerminalRig& terminal, int shift, int upToRow) {
  const Glyphs now = Snapshot(terminal);
  std::string differences;
  for (int row = 1; row <= upToRow; ++row)
    if (now[row - 1] != before[row - 1 + shift]) differences += "row " + std::to_string(row) + " differs\n";
  return differences;
}

// Types `bytes` and waits until what they draw is drawn; keys that draw nothing (the
// size notice holds them) get a short while to prove it.
constexpr rig::Duration kNothingDrawnWait{300};
void TypeAndSettle(TerminalRig& terminal, const std::string& bytes) {
  const Glyphs before = Snapshot(terminal);
  terminal.Type(bytes);
  terminal.WaitUntil([&] { return Snapshot(terminal) != before; }, kNothingDrawnWait);
  terminal.WaitForQuiet();
}

bool WaitForMenu(TerminalRig& terminal) { return terminal.WaitForText(18, "ANSi.APP") && terminal.WaitForQuiet(); }
bool WaitForForm(TerminalRig& terminal) {
  terminal.Type(kEnter);
  return terminal.WaitForText(kFormTitleRow, kFormTitle) && terminal.WaitForQuiet();
}
bool WaitForWidePicture(TerminalRig& terminal) {
  return terminal.WaitForText(24, "Use the") && terminal.WaitForQuiet();
}
bool WaitForNotice(TerminalRig& terminal) {
  return terminal.WaitUntil([&] { return terminal.ScreenText().find("Terminal too small") != std::string::npos; }) &&
         terminal.WaitForQuiet();
}

struct Ending {
  const char* name;
  const char* binary;
  rig::TerminalSize size;
  bool (*reach)(TerminalRig&);  // to the screen the last key is typed on
  std::string typedThere;       // before the last key, when that screen shows
  std::string lastKey;
  int status;
  int shellRow;       // where the prompt must start
  int shift;          // how far the picture has scrolled up: 0, or 1 when the prompt went past the bottom
  bool pictureStays;  // the last key draws nothing but what is checked below
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

bool ToTheMenu(TerminalRig& terminal) { return WaitForMenu(terminal); }
bool ToTheForm(TerminalRig& terminal) { return WaitForMenu(terminal) && WaitForForm(terminal); }

// clang-format off
const Ending kEndings[] = {
    {"EscInTheMenu",       APPGEN_BINARY,     kPage, &ToTheMenu,          "",               kEsc,   0,
     25, 1, true},
    {"EscInAForm",         APPGEN_BINARY,     kPage, &ToTheForm,          "half a handle",  kEsc,   0,
     kBelowTheExitScreenCursor, 0, false},
    {"TheClosingScreen",   APPGEN_BINARY,     kPage, &ToTheForm,          "kip\rks",        kCtrlS, 0,
     kBelowTheExitScreenCursor, 0, false},
    // The form's row 25 is blank and ^C leaves the cursor on row 5: no scrolling.
    {"TheBreakKey",        APPGEN_BINARY,     kPage, &ToTheForm,          "kip",            kBreak, kBreakStatus,
     25, 0, false},
    {"WidescrollsEsc",     WIDESCROLL_BINARY, kPage, &WaitForWidePicture, "\x1b[C",         kEsc,   0,
     25, 1, true},
    // Held: nothing typed at the notice acts; the break still ends the program.
    {"TheBreakKeyAtTheSizeNotice", APPGEN_BINARY, kOneRowShort, &WaitForNotice, "\x1b[B\rkip\rks\x13", kBreak,
     kBreakStatus, 15, 0, true},
};
// clang-format on

class WhereTheShellComesBack : public testing::TestWithParam<Ending> {
 protected:
  static rig::LaunchOptions UnderAShell(const char* script, const char* binary, rig::TerminalSize size) {
    return rig::LaunchOptions{{kShell, "-c", script, binary}, size, {}};
  }

  static int Status(const TerminalRig& terminal) {
    const auto ending = terminal.Ending();
    return ending && ending->kind == ProcessEvent::Kind::Exited ? ending->value : -1;
  }

  // The prompt at column 1 of `row`, with nothing after it.
  static void ExpectPromptOn(const TerminalRig& terminal, int row) {
    EXPECT_EQ(terminal.RowText(row), kPrompt) << terminal.ScreenText();
    EXPECT_EQ(terminal.Cursor().col, static_cast<int>(std::string(kPrompt).size()) + 1);
    EXPECT_EQ(terminal.Cursor().row, row);
  }

  std::size_t FilesHere() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(scratch_.path()), fs::directory_iterator()));
  }

 private:
  testing_support::ScratchDirectory scratch_{"endings_terminal"};
  testing_support::WorkingDirectory inside_{scratch_.path()};
};

TEST_P(WhereTheShellComesBack, OnAFreshLineBelowThePicture) {
  const Ending& ending = GetParam();
  TerminalRig terminal(UnderAShell(kUnderAShell, ending.binary, ending.size));
  ASSERT_TRUE(ending.reach(terminal)) << terminal.ScreenText();
  TypeAndSettle(terminal, ending.typedThere);
  Glyphs before = Snapshot(terminal);
  const rig::CursorState cursor = terminal.Cursor();
  const std::size_t scrolledBefore = terminal.Scrollback().size();
  terminal.Type(ending.lastKey);
  ASSERT_TRUE(terminal.WaitForExit()) << terminal.ScreenText();

  EXPECT_EQ(Status(terminal), ending.status);
  EXPECT_EQ(terminal.StandardOutput(), "");
  ExpectPromptOn(terminal, ending.shellRow);
  EXPECT_EQ(terminal.Scrollback().size(), scrolledBefore + static_cast<std::size_t>(ending.shift));
  if (ending.lastKey == kBreak && ending.size.rows == kPage.rows) {
    // ^C is written where the cursor stood, by the console's own rules.
    before[cursor.row - 1].replace(static_cast<std::size_t>(cursor.col - 1), 2, U"^C");
  }
  if (ending.pictureStays || ending.lastKey == kBreak) {
    EXPECT_EQ(Differences(before, terminal, ending.shift, ending.shellRow - 1), "") << terminal.ScreenText();
  } else {
    EXPECT_NE(terminal.RowText(kExitScreenUploadRow).find("Upload your application"), std::string::npos)
        << terminal.ScreenText();
  }
  if (ending.size.rows < kPage.rows) {
    EXPECT_EQ(FilesHere(), 0u) << "a key typed at the notice acted";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryEnding, WhereTheShellComesBack, testing::ValuesIn(kEndings),
                         [](const testing::TestParamInfo<Ending>& test) { return std::string(test.param.name); });

// A signal that ends the process puts the cursor where the program's own end would have:
// below the picture, or below the size notice.
struct FatalEnding {
  const char* name;
  const char* binary;
  rig::TerminalSize size;
  bool (*reach)(TerminalRig&);
  std::string typedThere;
  int signal;
  int cursorRow;
  int shift;
};

void PrintTo(const FatalEnding& ending, std::ostream* out) { *out << ending.name; }

class AfterAFatalSignal : public testing::TestWithParam<FatalEnding> {};

TEST_P(AfterAFatalSignal, TheCursorIsWhereTheEndPutsIt) {
  const FatalEnding& ending = GetParam();
  TerminalRig terminal(rig::LaunchOptions{{ending.binary}, ending.size, {}});
  ASSERT_TRUE(ending.reach(terminal)) << terminal.ScreenText();
  TypeAndSettle(terminal, ending.typedThere);
  const Glyphs before = Snapshot(terminal);
  const std::size_t scrolledBefore = terminal.Scrollback().size();
  terminal.SendSignal(ending.signal);
  ASSERT_TRUE(terminal.WaitForExit()) << terminal.ScreenText();
  ASSERT_TRUE(terminal.Ending());
  EXPECT_EQ(terminal.Ending()->kind, ProcessEvent::Kind::Killed);
  EXPECT_EQ(terminal.Ending()->value, ending.signal);
  EXPECT_EQ(terminal.Cursor().row, ending.cursorRow) << terminal.ScreenText();
  EXPECT_EQ(terminal.Cursor().col, 1);
  EXPECT_TRUE(terminal.Cursor().visible);
  EXPECT_EQ(terminal.Scrollback().size(), scrolledBefore + static_cast<std::size_t>(ending.shift));
  EXPECT_EQ(Differences(before, terminal, ending.shift, ending.cursorRow - 1), "") << terminal.ScreenText();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(OnEveryScreen, AfterAFatalSignal, testing::Values(
    FatalEnding{"InTheMenu",       APPGEN_BINARY,     kPage,        &ToTheMenu,          "",       SIGUSR1,   25, 1},
    // The form's row 25 is blank.
    FatalEnding{"InAForm",         APPGEN_BINARY,     kPage,        &ToTheForm,          "kip",    SIGALRM,   25, 0},
    FatalEnding{"InWidescroll",    WIDESCROLL_BINARY, kPage,        &WaitForWidePicture, "\x1b[C", SIGPROF,   25, 1},
    FatalEnding{"AtTheSizeNotice", APPGEN_BINARY,     kOneRowShort, &WaitForNotice,      "",       SIGVTALRM, 15, 0}),
    [](const testing::TestParamInfo<FatalEnding>& test) { return std::string(test.param.name); });
// clang-format on

// A failed save: the report on standard output alone where that is not the terminal,
// and on a clean line of its own, whole, where it is.
TEST_F(WhereTheShellComesBack, ARunTimeErrorReportsOnItsOwnLine) {
  for (const char* script : {kUnderAShell, kReportToTheTerminal}) {
    std::ofstream(kUntypedFileName) << "earlier\r\n";
    fs::permissions(kUntypedFileName, fs::perms::owner_read);
    TerminalRig terminal(UnderAShell(script, APPGEN_BINARY, kPage));
    ASSERT_TRUE(ToTheForm(terminal)) << terminal.ScreenText();
    const Glyphs before = Snapshot(terminal);
    terminal.Type(kCtrlS);
    ASSERT_TRUE(terminal.WaitForExit()) << terminal.ScreenText();
    EXPECT_EQ(Status(terminal), kAccessDeniedStatus);
    if (script == kUnderAShell) {
      EXPECT_EQ(terminal.StandardOutput(), kAccessDeniedReport);
      ExpectPromptOn(terminal, 25);
      EXPECT_EQ(Differences(before, terminal, 1, 24), "") << terminal.ScreenText();
    } else {
      // The report's own line end scrolls once more.
      EXPECT_EQ(terminal.StandardOutput(), "");
      EXPECT_EQ(terminal.RowText(24) + "\r\n", kAccessDeniedReport) << terminal.ScreenText();
      ExpectPromptOn(terminal, 25);
      EXPECT_EQ(Differences(before, terminal, 2, 23), "") << terminal.ScreenText();
    }
    fs::remove(kUntypedFileName);
  }
}

// Held keys are dropped, not kept for later: once the terminal is large enough the
// menu shows as it started, and only then do keys act.
TEST_F(WhereTheShellComesBack, KeysTypedAtTheSizeNoticeNeverAct) {
  TerminalRig terminal(UnderAShell(kUnderAShell, APPGEN_BINARY, kOneRowShort));
  ASSERT_TRUE(WaitForNotice(terminal)) << terminal.ScreenText();
  terminal.Type("\x1b[B\x1b[B");
  terminal.Type(kEnter);
  terminal.Type(kEsc);
  // Past every Esc deadline, so that the Esc is decided while the notice still shows.
  terminal.WaitUntil([] { return false; }, kPastEveryEscDeadline);
  EXPECT_FALSE(terminal.Ending().has_value()) << "Esc at the notice ended the program";
  terminal.Resize(kPage);
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  EXPECT_EQ(terminal.Text(kFormTitleRow, 1, 80).find(kFormTitle), std::string::npos) << "Enter opened a form";
  terminal.Type(kEsc);
  ASSERT_TRUE(terminal.WaitForExit()) << terminal.ScreenText();
  EXPECT_EQ(Status(terminal), 0);
  ExpectPromptOn(terminal, 25);
}

// --- The request to grow -------------------------------------------------------------

struct GrowCase {
  const char* name;
  rig::TerminalSize size;
  std::vector<rig::TextAreaRequest> asked;  // rows, columns
};

void PrintTo(const GrowCase& grow, std::ostream* out) { *out << grow.name; }

class AskedToGrow : public testing::TestWithParam<GrowCase> {};

// Once at start, to at least 80 x 25 and never smaller than it is; the terminal here
// does as asked, as xterm with allowWindowOps would, and the page shows without a key.
TEST_P(AskedToGrow, OnceAtStartNeverToShrink) {
  const GrowCase& grow = GetParam();
  TerminalRig terminal(rig::LaunchOptions{{APPGEN_BINARY}, grow.size, {}});
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.TerminalBytes() > 0; }));
  ASSERT_TRUE(terminal.WaitForQuiet());
  EXPECT_EQ(terminal.Modes().TextAreaRequests(), grow.asked);
  if (!grow.asked.empty()) terminal.Resize({grow.asked.front().columns, grow.asked.front().rows});
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  terminal.Type(kEsc);
  ASSERT_TRUE(terminal.WaitForExit());
  EXPECT_EQ(terminal.Modes().TextAreaRequests().size(), grow.asked.size()) << "the size is left as it is at the end";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sizes, AskedToGrow, testing::Values(
    GrowCase{"OneRowShort",       {80, 24},  {{25, 80}}},
    GrowCase{"NarrowAndShort",    {70, 20},  {{25, 80}}},
    GrowCase{"WideButShort",      {120, 24}, {{25, 120}}},
    GrowCase{"TallButNarrow",     {60, 40},  {{40, 80}}},
    GrowCase{"LargeEnough",       {80, 25},  {}},
    GrowCase{"Larger",            {132, 43}, {}}),
    [](const testing::TestParamInfo<GrowCase>& test) { return std::string(test.param.name); });
// clang-format on

// tmux and GNU screen size their windows themselves; asking would only be swallowed.
TEST(AskedToGrowInAMultiplexer, IsNotAsked) {
  for (const rig::EnvironmentChanges& inside :
       {rig::EnvironmentChanges{{"TMUX", "/tmp/tmux-0/default,1,0"}, {"TERM", "tmux-256color"}},
        rig::EnvironmentChanges{{"STY", "4242.pts-1.host"}, {"TERM", "screen"}}}) {
    TerminalRig terminal(rig::LaunchOptions{{APPGEN_BINARY}, kOneRowShort, inside});
    ASSERT_TRUE(WaitForNotice(terminal)) << terminal.ScreenText();
    EXPECT_TRUE(terminal.Modes().TextAreaRequests().empty()) << inside.begin()->first;
    terminal.Type(kBreak);
    ASSERT_TRUE(terminal.WaitForExit());
  }
}

}  // namespace
