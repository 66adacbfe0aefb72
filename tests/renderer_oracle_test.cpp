// The renderer judged by libvterm: random pages and random changes to them (cells,
// rows moved sideways, blank runs, new pages, the terminal disturbed), each frame's
// bytes fed to the emulator, whose screen must then equal the page, with the cursor.
#include "renderer_oracle.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "page_changes.h"

namespace {

using console::terminal::ColourScheme;
using console::terminal::TerminalProfile;

// Fixed, so a failure comes back on every run.
constexpr std::mt19937::result_type kSeed = 20240613;
constexpr int kRuns = 40;
constexpr int kStepsPerRun = 30;
constexpr unsigned kDisturbOneIn = 10;

struct OracleCase {
  const char* name;
  ColourScheme scheme;
  bool erasesWithBackground;
  bool editsCharactersInRow;

  TerminalProfile Profile() const {
    TerminalProfile profile;
    profile.colours = scheme;
    profile.erasesWithBackground = erasesWithBackground;
    profile.editsCharactersInRow = editsCharactersInRow;
    return profile;
  }
};

void PrintTo(const OracleCase& test, std::ostream* out) { *out << test.name; }

class RendererOracleTest : public testing::TestWithParam<OracleCase> {};

TEST_P(RendererOracleTest, EmulatedScreenEqualsEveryPage) {
  std::mt19937 random(kSeed);
  oracle::PageChanges changes([&random](unsigned count) { return static_cast<unsigned>(random() % count); });
  for (int run = 0; run < kRuns; ++run) {
    oracle::RendererOracle terminal(GetParam().Profile());
    console::ScreenImage page = changes.RandomPage();
    for (int step = 0; step < kStepsPerRun; ++step) {
      const std::string differences = terminal.Show(page, changes.RandomCursor());
      ASSERT_EQ(differences, "") << "seed " << kSeed << ", run " << run << ", step " << step
                                 << "; the frame: " << oracle::Printable(terminal.LastFrame());
      page = changes.Changed(page);
      if (random() % kDisturbOneIn == 0) terminal.Disturb(changes.RandomCursor());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Renderer, RendererOracleTest,
                         // clang-format off
                         testing::Values(
                             OracleCase{"ErasingAndEditing",   ColourScheme::Standard16, true,  true},
                             OracleCase{"EditingOnly",         ColourScheme::Standard16, false, true},
                             OracleCase{"ErasingOnly",         ColourScheme::Standard16, true,  false},
                             OracleCase{"CellsOnly",           ColourScheme::Standard16, false, false},
                             OracleCase{"LinuxConsole",        ColourScheme::Linux16,    true,  true},
                             OracleCase{"TrueColour",          ColourScheme::TrueColour, true,  true}),
                         // clang-format on
                         [](const testing::TestParamInfo<OracleCase>& test) { return std::string(test.param.name); });

}  // namespace
