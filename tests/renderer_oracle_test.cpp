// The renderer judged by libvterm: random pages and random changes to them (cells,
// rows moved sideways, blank runs, new pages, the terminal disturbed), each frame's
// bytes fed to the emulator, whose screen must then equal the page, with the cursor;
// on every terminal identity's profile, the BBS clients' in CP437 with CTerm's wrap.
#include "renderer_oracle.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "page_changes.h"
#include "profile_fields.h"

namespace {

using console::ansi::ColourScheme;
using console::ansi::TerminalIdentity;
using console::ansi::TerminalProfile;

// Fixed, so a failure comes back on every run.
constexpr std::mt19937::result_type kSeed = 20240613;
constexpr int kRuns = 40;
constexpr int kStepsPerRun = 30;
constexpr unsigned kDisturbOneIn = 10;

struct OracleCase {
  std::string name;
  TerminalProfile profile;
};

OracleCase Made(const char* name, ColourScheme scheme, bool erasesWithBackground, bool editsCharactersInRow) {
  TerminalProfile profile;
  profile.colours = scheme;
  profile.erasesWithBackground = erasesWithBackground;
  profile.editsCharactersInRow = editsCharactersInRow;
  return {name, profile};
}

// Each row of the identity table, named after it (letters and digits only, for gtest).
std::vector<OracleCase> Cases() {
  // clang-format off
  std::vector<OracleCase> cases = {
      Made("ErasingAndEditing", ColourScheme::Standard16,      true,  true),
      Made("EditingOnly",       ColourScheme::Standard16,      false, true),
      Made("ErasingOnly",       ColourScheme::Standard16,      true,  false),
      Made("CellsOnly",         ColourScheme::Standard16,      false, false),
      Made("BoldForBright",     ColourScheme::BoldForBright16, true,  true),
      Made("TrueColour",        ColourScheme::TrueColour,      true,  true),
  };
  // clang-format on
  for (const TerminalIdentity identity : console::ansi::kTerminalIdentities) {
    std::string name = "Identity";
    for (const char c : console::ansi::IdentityName(identity))
      if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    cases.push_back({name, console::ansi::ProfileFor(identity)});
  }
  return cases;
}

void PrintTo(const OracleCase& test, std::ostream* out) { *out << test.name; }

class RendererOracleTest : public testing::TestWithParam<OracleCase> {};

TEST_P(RendererOracleTest, EmulatedScreenEqualsEveryPage) {
  std::mt19937 random(kSeed);
  oracle::PageChanges changes([&random](unsigned count) { return static_cast<unsigned>(random() % count); });
  for (int run = 0; run < kRuns; ++run) {
    oracle::RendererOracle terminal(GetParam().profile);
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

// Profiles with every field chosen at random, as the fuzzer makes them: combinations no
// terminal identity has.
TEST(RendererOracle, EmulatedScreenEqualsEveryPageOnRandomProfiles) {
  constexpr int kProfiles = 60;
  constexpr int kSteps = 12;
  std::mt19937 random(kSeed);
  const oracle::Choose choose = [&random](unsigned count) { return static_cast<unsigned>(random() % count); };
  oracle::PageChanges changes(choose);
  for (int run = 0; run < kProfiles; ++run) {
    const TerminalProfile profile = oracle::RandomProfile(choose);
    oracle::RendererOracle terminal(profile);
    console::ScreenImage page = changes.RandomPage();
    for (int step = 0; step < kSteps; ++step) {
      const std::string differences = terminal.Show(page, changes.RandomCursor());
      ASSERT_EQ(differences, "") << "seed " << kSeed << ", profile " << run << ", step " << step << "; "
                                 << oracle::Describe(profile)
                                 << "; the frame: " << oracle::Printable(terminal.LastFrame());
      page = changes.Changed(page);
      if (random() % kDisturbOneIn == 0) terminal.Disturb(changes.RandomCursor());
    }
  }
}

// A BBS client drawn for as ANSI-BBS until its device attributes reply names CTerm: the
// screen equals every page across the change, and the page shown again just after it
// costs a few bytes (its bottom right cell, never written before), not a repaint.
TEST(RendererOracle, ABbsClientNamingItselfKeepsWhatItShows) {
  constexpr int kSteps = 8;
  constexpr std::size_t kFewBytes = 40;
  std::mt19937 random(kSeed);
  oracle::PageChanges changes([&random](unsigned count) { return static_cast<unsigned>(random() % count); });
  for (int run = 0; run < kRuns; ++run) {
    oracle::RendererOracle terminal(console::ansi::BbsProfile());
    console::ScreenImage page = changes.RandomPage();
    for (int step = 0; step < kSteps; ++step) {
      const console::CursorPosition cursor = changes.RandomCursor();
      std::string differences = terminal.Show(page, cursor);
      ASSERT_EQ(differences, "") << "run " << run << ", step " << step
                                 << "; the frame: " << oracle::Printable(terminal.LastFrame());
      if (step == kSteps / 2) {
        terminal.ChangeProfile(console::ansi::ProfileFor(TerminalIdentity::Cterm));
        differences = terminal.Show(page, cursor);
        ASSERT_EQ(differences, "") << "run " << run << "; the frame: " << oracle::Printable(terminal.LastFrame());
        EXPECT_LT(terminal.LastFrame().size(), kFewBytes) << "the frame: " << oracle::Printable(terminal.LastFrame());
      }
      page = changes.Changed(page);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Renderer, RendererOracleTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<OracleCase>& test) { return test.param.name; });

TerminalProfile ErasingAndEditing() { return Made("", ColourScheme::Standard16, true, true).profile; }

struct EdgeShift {
  int count;
  int fromCol;
};

// A row in which no cell is like its neighbour: moved by one column, every cell changes.
void FillWithNeighboursUnalike(console::ScreenImage& page, int row) {
  constexpr int kLetters = 26;
  constexpr int kBackgrounds = 8;
  for (int col = 1; col <= console::kColumns; ++col) {
    const auto letter = static_cast<std::uint8_t>('A' + col % kLetters);
    console::PutCell(page, col, row, console::Cell{letter, console::MakeAttribute(15, col % kBackgrounds)});
  }
}

// Shifts by one column and by all but one, from the first column and from the last two,
// both ways, on the first and the last row, with and without a cell of the row changed
// besides. A shift by one column of a row whose cells are unlike their neighbours goes out
// as DCH or ICH.
TEST(RendererOracle, RowsShiftedAtBothEdges) {
  std::mt19937 random(kSeed);
  oracle::PageChanges changes([&random](unsigned count) { return static_cast<unsigned>(random() % count); });
  for (const int row : {1, console::kRows}) {
    for (const EdgeShift edge :
         {EdgeShift{1, 1}, EdgeShift{console::kColumns - 1, 1}, EdgeShift{1, console::kColumns - 1}}) {
      for (const int direction : {-1, 1}) {
        for (const bool cellChanged : {false, true}) {
          oracle::RendererOracle terminal(ErasingAndEditing());
          console::ScreenImage page = changes.RandomPage();
          FillWithNeighboursUnalike(page, row);
          ASSERT_EQ(terminal.Show(page, {1, 1}), "");
          changes.ShiftRow(page, row, direction * edge.count, edge.fromCol);
          if (cellChanged) console::PutCell(page, console::kColumns / 2, row, console::Cell{'#', 0x4E});
          const std::string where = "row " + std::to_string(row) + ", " + std::to_string(direction * edge.count) +
                                    " from column " + std::to_string(edge.fromCol) +
                                    (cellChanged ? ", a cell changed" : "");
          EXPECT_EQ(terminal.Show(page, {1, 1}), "")
              << where << "; the frame: " << oracle::Printable(terminal.LastFrame());
          if (edge.count == 1 && edge.fromCol == 1) {
            EXPECT_TRUE(oracle::SendsControl(terminal.LastFrame(), direction < 0 ? 'P' : '@')) << where;
          }
        }
      }
    }
  }
}

// Blank runs in every background, blinking or not, in the middle of a row and to its
// end, on row 25 too. A run too long to send as spaces goes out as an erase, unless it
// blinks, which no erase carries.
TEST(RendererOracle, BlankRunsOfEveryColour) {
  constexpr int kBackgrounds = 8;
  constexpr int kRunStart = 20;
  constexpr int kMiddleRunEnd = 60;
  std::mt19937 random(kSeed);
  oracle::PageChanges changes([&random](unsigned count) { return static_cast<unsigned>(random() % count); });
  for (int background = 0; background < kBackgrounds; ++background) {
    for (const bool blink : {false, true}) {
      for (const int lastCol : {kMiddleRunEnd, console::kColumns}) {
        for (const int row : {12, console::kRows}) {
          oracle::RendererOracle terminal(ErasingAndEditing());
          console::ScreenImage page = changes.RandomPage();
          ASSERT_EQ(terminal.Show(page, {1, 1}), "");
          const console::Attribute attribute = console::MakeAttribute(15 - background, background, blink);
          for (int col = kRunStart; col <= lastCol; ++col)
            console::PutCell(page, col, row, console::Cell{' ', attribute});
          const std::string where = "background " + std::to_string(background) + (blink ? " blinking" : "") +
                                    " to column " + std::to_string(lastCol) + " on row " + std::to_string(row);
          EXPECT_EQ(terminal.Show(page, {1, 1}), "")
              << where << "; the frame: " << oracle::Printable(terminal.LastFrame());
          const bool erased =
              oracle::SendsControl(terminal.LastFrame(), 'X') || oracle::SendsControl(terminal.LastFrame(), 'K');
          EXPECT_EQ(erased, !blink) << where << "; the frame: " << oracle::Printable(terminal.LastFrame());
        }
      }
    }
  }
}

}  // namespace
