// The programs as the Debian packages install them, started from their installed folder
// (INSTALLED_PROGRAMS, such as /usr/bin): a session on a terminal through the rig, the
// door on its standard streams, and a window, which finds the window module where
// appgen-window put it. Without
// that folder there is nothing installed to run: tests/debian_packages.sh runs this
// after installing the packages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ansi_art.h"
#include "cp437.h"
#include "scratch_directory.h"
#include "screen_expect.h"
#include "terminal_rig.h"
#include "x_session.h"

namespace {

using rig::TerminalRig;

const std::string kEsc = "\x1b";

class InstalledPrograms : public testing::Test {
 protected:
  void SetUp() override {
    const char* folder = std::getenv("INSTALLED_PROGRAMS");
    if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "no INSTALLED_PROGRAMS folder";
    folder_ = folder;
  }

  std::string Installed(const char* program) const { return folder_ + "/" + program; }

 private:
  std::string folder_;
};

int ExitStatus(const TerminalRig& terminal) {
  if (!terminal.Ending() || terminal.Ending()->kind != rig::ProcessEvent::Kind::Exited) return -1;
  return terminal.Ending()->value;
}

// widescroll's first window, cell by cell, as its picture has it.
std::string FirstWindowDifferences(const TerminalRig& terminal) {
  static const picture_tools::ArtPicture picture =
      picture_tools::ReadAnsiArt(std::string(SOURCE_DIR) + "/widescroll/art/wide_picture.ans");
  return rig::CompareCells(terminal, {1, 1, console::kColumns, console::kRows}, [](int col, int row) {
    const console::Cell cell = picture.At(col, row);
    const char32_t glyph = console::Cp437ToUnicode(cell.character);
    rig::ExpectedCell expected{glyph, {}, rig::PcPaletteColour(console::BackgroundOf(cell.attribute)), false};
    if (glyph != U' ') expected.foreground = rig::PcPaletteColour(console::ForegroundOf(cell.attribute));
    return expected;
  });
}

TEST_F(InstalledPrograms, WidescrollShowsItsFirstWindowOnATerminalAndEndsOnEsc) {
  TerminalRig terminal(rig::LaunchOptions{{Installed("widescroll")}, {80, 25}});
  ASSERT_TRUE(terminal.WaitUntil([&] { return FirstWindowDifferences(terminal).empty(); }))
      << FirstWindowDifferences(terminal);
  terminal.Type(kEsc);
  ASSERT_TRUE(terminal.WaitForExit()) << terminal.ScreenText();
  EXPECT_EQ(ExitStatus(terminal), 0) << terminal.StandardError();
}

TEST_F(InstalledPrograms, AppgenShowsItsMenuOnATerminalAndEndsOnEsc) {
  TerminalRig terminal(rig::LaunchOptions{{Installed("appgen")}, {80, 25}});
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.ScreenText().find("VeXoLaN v1.2 By") != std::string::npos; }))
      << terminal.ScreenText();
  terminal.Type(kEsc);
  ASSERT_TRUE(terminal.WaitForExit()) << terminal.ScreenText();
  EXPECT_EQ(ExitStatus(terminal), 0) << terminal.StandardError();
}

// The door on its standard streams, as OpenSSH's ForceCommand or a BBS's stdio door runs
// it: the rig's terminal is its input, its output the rig's pipe.
TEST_F(InstalledPrograms, AppgenRunsAsADoorOnItsStandardStreamsAndEndsOnEsc) {
  testing_support::ScratchDirectory inbox("installed_programs_test");
  TerminalRig terminal(rig::LaunchOptions{{Installed("appgen"), "--door", "--inbox", inbox.path().string()}, {80, 25}});
  ASSERT_TRUE(terminal.WaitUntil([&] {
    return terminal.StandardOutput().find("Press a key to begin.") != std::string::npos;
  })) << terminal.StandardOutput();
  // A key begins, and Esc leaves the menu it shows.
  const std::size_t noteLength = terminal.StandardOutput().size();
  terminal.Type(" ");
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.StandardOutput().size() > noteLength; }));
  ASSERT_TRUE(terminal.WaitForQuiet());
  terminal.Type(kEsc);
  ASSERT_TRUE(terminal.WaitForExit()) << terminal.StandardOutput();
  EXPECT_EQ(ExitStatus(terminal), 0) << terminal.StandardError();
}

TEST_F(InstalledPrograms, WidescrollOpensItsWindowThroughTheInstalledModuleAndEndsOnEsc) {
  testing_support::XSession session;
  ASSERT_TRUE(session.Ready()) << "Xvfb did not start";
  testing_support::ScratchDirectory scratch("installed_programs_test");
  testing_support::WindowProgram program(
      session, {{Installed("widescroll"), "--window"}, scratch.path().string(), {"SDL_AUDIODRIVER=dummy"}});
  ASSERT_TRUE(program.AwaitWindow()) << program.StandardOutput();
  program.Press("Escape");
  EXPECT_TRUE(program.AwaitTitle("has ended")) << program.Title();
  program.Press("space");
  EXPECT_EQ(program.AwaitExit(), 0);
}

}  // namespace
