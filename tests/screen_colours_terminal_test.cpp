// Colours through a terminal multiplexer: COLORTERM set outside GNU screen reaches the
// programs inside it, but screen cannot show 24-bit colour, so inside screen the PC's
// 16 colours must go out as palette colours; tmux converts 24-bit colour itself.
// Checked with the variables alone, and through a real GNU screen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "colours.h"
#include "screen_expect.h"
#include "terminal_rig.h"

namespace {

using rig::Colour;
using rig::TerminalRig;

constexpr int kHighlightCol = 30;  // inside the highlighted "ANSi.APP" label
constexpr int kHighlightRow = 18;
constexpr const char* kScreenBinary = "/usr/bin/screen";

bool WaitForMenu(TerminalRig& terminal) {
  return terminal.WaitUntil([&] { return terminal.Text(kHighlightRow, 30, 37) == "ANSi.APP"; }) &&
         terminal.WaitForQuiet();
}

struct VariablesCase {
  const char* name;
  rig::EnvironmentChanges environment;
  Colour::Kind expected;
};

void PrintTo(const VariablesCase& variables, std::ostream* out) { *out << variables.name; }

class MultiplexerColours : public testing::TestWithParam<VariablesCase> {};

TEST_P(MultiplexerColours, TrueColourOnlyWhereTheTerminalBetweenShowsIt) {
  rig::EnvironmentChanges environment = GetParam().environment;
  environment["COLORTERM"] = "truecolor";
  TerminalRig terminal({{APPGEN_BINARY}, {80, 25}, environment});
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  const rig::ScreenCell highlight = terminal.Cell(kHighlightCol, kHighlightRow);
  EXPECT_EQ(highlight.background.kind, GetParam().expected) << rig::Describe(highlight.background);
  if (GetParam().expected == Colour::Kind::Palette) {
    EXPECT_EQ(highlight.background, rig::PcPaletteColour(console::kGreen)) << rig::Describe(highlight.background);
  }
  terminal.Type("\x1b");
  EXPECT_TRUE(terminal.WaitForExit());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Variables, MultiplexerColours, testing::Values(
    VariablesCase{"NoMultiplexer",        {},                                                   Colour::Kind::Rgb},
    VariablesCase{"ScreenBySty",          {{"STY", "4242.pts-1.host"}},                         Colour::Kind::Palette},
    VariablesCase{"ScreenByTerm",         {{"TERM", "screen.xterm-256color"}},                  Colour::Kind::Palette},
    VariablesCase{"TmuxWithScreenTerm",   {{"TERM", "screen-256color"}, {"TMUX", "/tmp/t,1,0"}}, Colour::Kind::Rgb}),
    [](const testing::TestParamInfo<VariablesCase>& test) { return std::string(test.param.name); });
// clang-format on

// What screen tells the programs inside it about itself: its own TERM by default, or
// only STY where the user's start-up file gives them the outer terminal's name.
struct ScreenSetup {
  const char* name;
  const char* startupFile;
};

void PrintTo(const ScreenSetup& setup, std::ostream* out) { *out << setup.name; }

// A private socket folder and a start-up file for one GNU screen session.
class GnuScreen : public testing::TestWithParam<ScreenSetup> {
 protected:
  void SetUp() override {
    if (access(kScreenBinary, X_OK) != 0) GTEST_SKIP() << "GNU screen is not installed";
    folder_ = std::filesystem::temp_directory_path() / ("screen_colours_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_ / "sockets");
    chmod((folder_ / "sockets").c_str(), S_IRWXU);  // screen refuses a socket folder others may enter
    std::ofstream(folder_ / "screenrc") << GetParam().startupFile;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  rig::LaunchOptions InsideScreen(const std::string& program) const {
    // -U: the programs send UTF-8 whatever the locale, which may be C on a fresh machine.
    return {{kScreenBinary, "-U", "-c", (folder_ / "screenrc").string(), program},
            {80, 25},
            {{"COLORTERM", "truecolor"}, {"SCREENDIR", (folder_ / "sockets").string()}}};
  }

 private:
  std::filesystem::path folder_;
};

// screen 4.9 drops 24-bit colours: the highlight would come out in the default colours.
TEST_P(GnuScreen, ShowsTheMenuInItsColoursWhenTheOuterTerminalPromisedTrueColour) {
  TerminalRig terminal(InsideScreen(APPGEN_BINARY));
  ASSERT_TRUE(WaitForMenu(terminal)) << terminal.ScreenText();
  const rig::ScreenCell highlight = terminal.Cell(kHighlightCol, kHighlightRow);
  EXPECT_EQ(highlight.background, rig::PcPaletteColour(console::kGreen)) << rig::Describe(highlight.background);
  EXPECT_EQ(highlight.foreground, rig::PcPaletteColour(console::kWhite)) << rig::Describe(highlight.foreground);
  // screen 4.9 shows the text of a query it does not know, such as DECRQSS's.
  EXPECT_EQ(terminal.ScreenText().find("$q"), std::string::npos) << terminal.ScreenText();
  terminal.Type("\x1b");
  EXPECT_TRUE(terminal.WaitForExit());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Setups, GnuScreen, testing::Values(
    ScreenSetup{"ItsOwnTerm",         "startup_message off\n"},
    ScreenSetup{"OuterTermOnlySty",   "startup_message off\nterm xterm-256color\n"}),
    [](const testing::TestParamInfo<ScreenSetup>& test) { return std::string(test.param.name); });
// clang-format on

}  // namespace
