// The VGA rasteriser. ansilove draws the same PC font in the VGA palette with the VGA's
// ninth column, so it is the oracle for the picture: real screens of both programs and a
// chart of every code in many colours must agree with it pixel for pixel. Then what
// ansilove does not draw: blinking and the cursor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "colours.h"
#include "generator.h"
#include "key_codes.h"
#include "png_file.h"
#include "rasteriser.h"
#include "scripted_host.h"
#include "vga_palette.h"
#include "widescroll.h"

namespace {

using console::CursorPosition;
using console::ScreenImage;
using console::vga::BlinkPhase;
using console::vga::kCellHeight;
using console::vga::kCellWidth;
using console::vga::kFrameHeight;
using console::vga::kFramePixels;
using console::vga::kFrameWidth;
using console::vga::RasterInput;
using testing_support::RgbPicture;
using testing_support::ScriptedHost;

// Draws text pages with the rasteriser and checks the palette indices in the frame. The first
// tests save a page as a binary file, have the ansilove program turn it into a PNG and compare the
// two pictures pixel by pixel; their pages come from a made-up chart and from runs of both
// programs on a scripted host. The later tests build small pages by hand and compare frames of the
// same page with each other, changing the blink phase or the cursor between them.
constexpr console::CursorShape kHidden = 0x2000;
constexpr console::CursorShape kUnderline = 0x0607;
constexpr BlinkPhase kAllShown{true, true};

using Frame = std::vector<std::uint8_t>;

Frame Rasterised(const ScreenImage& page, CursorPosition cursor, console::CursorShape shape, BlinkPhase blink) {
  Frame frame(kFramePixels);
  console::vga::Rasterise(RasterInput{page, cursor, shape, blink}, console::vga::FrameView(frame.data(), kFramePixels));
  return frame;
}

// Cells count from 1, as the console does, and pixels within a cell from 0. Column 10, row 5, x 0,
// y 13 is (4 * 16 + 13) * 720 + 9 * 9 = 55521.
std::uint8_t PixelOf(const Frame& frame, int col, int row, int x, int y) {
  return frame[static_cast<std::size_t>(((row - 1) * kCellHeight + y) * kFrameWidth + (col - 1) * kCellWidth + x)];
}

// ansilove draws a blinking cell on black with a dark grey background: it takes bit 7
// for the bright background there, an off-by-one in its check. The VGA keeps the black,
// so ansilove gets those cells without their blink bit, which draws the same while the
// characters are shown.
ScreenImage WithoutBlinkOnBlack(ScreenImage page) {
  // A page holds character and attribute bytes in turn, so the attributes are at the odd offsets.
  // The page came in by value, and the caller's stays as it was.
  for (std::size_t at = 1; at < page.size(); at += 2)
    if (console::BlinksIn(page[at]) && console::BackgroundOf(page[at]) == console::kBlack)
      page[at] = static_cast<console::Attribute>(page[at] & ~console::kBlinkBit);
  return page;
}

RgbPicture RenderedByAnsilove(const ScreenImage& shown, const std::string& name) {
  const ScreenImage page = WithoutBlinkOnBlack(shown);
  // The process id keeps runs of other build trees and other users apart in the shared folder.
  const std::string stem = ::testing::TempDir() + "/rasteriser_" + std::to_string(::getpid()) + "_" + name;
  // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
  // the file before ansilove opens it.
  std::ofstream(stem + ".bin", std::ios::binary).write(reinterpret_cast<const char*>(page.data()), page.size());
  // A bin file carries no width, so the 80 columns have to be given; -b 9 asks for cells nine
  // pixels wide, as the rasteriser draws them.
  const std::string command =
      std::string(ANSILOVE_BINARY) + " -q -t bin -c 80 -b 9 " + stem + ".bin -o " + stem + ".png > /dev/null";
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. After a
  // failure the code goes on and still removes both files.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const std::optional<RgbPicture> picture = testing_support::ReadPng(stem + ".png");
  EXPECT_TRUE(picture.has_value());
  std::remove((stem + ".bin").c_str());
  std::remove((stem + ".png").c_str());
  return picture.value_or(RgbPicture{});
}

void ExpectAgreesWithAnsilove(const ScreenImage& page, const std::string& name) {
  const Frame frame = Rasterised(page, CursorPosition{1, 1}, kHidden, kAllShown);
  const RgbPicture ansilove = RenderedByAnsilove(page, name);
  // The sizes are settled before any pixel is read, because the loops below run over our own
  // frame's size. ASSERT leaves just this function, so a test goes on to its next page.
  ASSERT_EQ(ansilove.width, kFrameWidth);
  ASSERT_EQ(ansilove.height, kFrameHeight);
  int wrong = 0;
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) {
      const console::Rgb ours = console::kVgaPalette[frame[static_cast<std::size_t>(y * kFrameWidth + x)]];
      const std::uint8_t* theirs = ansilove.PixelAt(x, y);
      if (ours == console::Rgb{theirs[0], theirs[1], theirs[2]}) continue;
      // Prints the first five differing pixels of a page and counts the rest, so a shifted picture
      // does not flood the log.
      if (++wrong <= 5) {
        ADD_FAILURE() << name << ": pixel " << x << "," << y << " of cell (" << x / kCellWidth + 1 << ", "
                      << y / kCellHeight + 1 << ")";
      }
    }
  }
  EXPECT_EQ(wrong, 0) << name;
}

// Every code, each in several colour pairs, blinking ones among them.
ScreenImage CodeChart() {
  ScreenImage page{};
  for (int cell = 0; cell < console::kCellCount; ++cell) {
    page[static_cast<std::size_t>(cell * 2)] = static_cast<std::uint8_t>(cell % 256);
    // Adding cell / 256 gives a code a new colour each time it comes round; cell * 37 alone would
    // repeat, since 256 * 37 is a multiple of 256. Code 65 gets attribute 101 at cell 65 and 102
    // at cell 321.
    page[static_cast<std::size_t>(cell * 2 + 1)] = static_cast<std::uint8_t>((cell * 37 + cell / 256) % 256);
  }
  return page;
}

// The keys are scripted before the program starts. Running out of them throws ScriptExhausted,
// which is an expected end here, and the page presented last is the result.
ScreenImage PageOfRun(const std::function<void(console::ConsoleHost&)>& program,
                      const std::function<void(ScriptedHost&)>& keys) {
  ScriptedHost host;
  keys(host);
  try {
    ScriptedHost::Run([&] { program(host); });
  } catch (const testing_support::ScriptExhausted&) {
  }
  return host.presentedPage;
}

void Appgen(console::ConsoleHost& host) { appgen::RunAppgen(host); }
void Widescroll(console::ConsoleHost& host) { widescroll::RunWidescroll(host); }

TEST(RasteriserAgainstAnsilove, EveryCodeInManyColours) { ExpectAgreesWithAnsilove(CodeChart(), "chart"); }

TEST(RasteriserAgainstAnsilove, TheProgramsScreens) {
  ExpectAgreesWithAnsilove(PageOfRun(Appgen, [](ScriptedHost&) {}), "menu");
  ExpectAgreesWithAnsilove(PageOfRun(Appgen, [](ScriptedHost& host) { host.TypeCode(console::kKeyEnter); }), "form");
  ExpectAgreesWithAnsilove(PageOfRun(Appgen,
                                     [](ScriptedHost& host) {
                                       host.TypeCode(console::kKeyEnter);
                                       host.TypeCode(console::kKeyEscape);
                                     }),
                           "exit");
  ExpectAgreesWithAnsilove(PageOfRun(Widescroll, [](ScriptedHost&) {}), "widescroll");
}

constexpr console::Attribute kYellowOnBlue = console::MakeAttribute(14, 1);
constexpr console::Attribute kBlinkingWhiteOnRed = console::MakeAttribute(15, 4, true);

// Cells not listed stay zero: character 0, which is blank, in black on black.
ScreenImage PageWith(std::initializer_list<std::pair<CursorPosition, console::Cell>> cells) {
  ScreenImage page{};
  for (const auto& [at, cell] : cells) console::PutCell(page, at.col, at.row, cell);
  return page;
}

TEST(Rasteriser, BlinkingCellsShowOnlyTheirBackgroundWhileTheCharactersAreOff) {
  const ScreenImage page = PageWith(
      {{{3, 2}, {'A', kBlinkingWhiteOnRed}}, {{4, 2}, {0xC4, kBlinkingWhiteOnRed}}, {{5, 2}, {'A', kYellowOnBlue}}});
  const Frame on = Rasterised(page, {1, 1}, kHidden, {true, true});
  const Frame off = Rasterised(page, {1, 1}, kHidden, {true, false});
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      EXPECT_EQ(PixelOf(off, 3, 2, x, y), console::kRed);
      EXPECT_EQ(PixelOf(off, 4, 2, x, y), console::kRed) << "the ninth column blinks with the glyph";
      EXPECT_EQ(PixelOf(off, 5, 2, x, y), PixelOf(on, 5, 2, x, y));
    }
  }
  // Shows that the ninth column is lit in the first place; otherwise the red found there in the
  // other phase would prove nothing.
  EXPECT_EQ(PixelOf(on, 4, 2, 8, 7), console::kWhite) << "the horizontal line of 196 runs through column 9";
}

TEST(Rasteriser, TheCursorLightsItsScanLinesInTheCellsForegroundColour) {
  const ScreenImage page = PageWith({{{10, 5}, {'x', kYellowOnBlue}}});
  const Frame without = Rasterised(page, {10, 5}, kHidden, kAllShown);
  const Frame with = Rasterised(page, {10, 5}, kUnderline, kAllShown);
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      const bool lit = y == 13 || y == 14;
      EXPECT_EQ(PixelOf(with, 10, 5, x, y), lit ? console::kYellow : PixelOf(without, 10, 5, x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(Rasterised(page, {10, 5}, 0x0007, kAllShown)[0], without[0]) << "only the cursor's cell changes";
}

// Positions off the screen must be dropped before an offset is worked out. Column 81 would land at
// the left edge one line further down, row 26 past the end of the frame, and 0, 0 before its
// start.
TEST(Rasteriser, NoCursorWhileItIsOffHiddenOrOffTheScreen) {
  const ScreenImage page = PageWith({{{80, 25}, {'x', kYellowOnBlue}}});
  const Frame without = Rasterised(page, {80, 25}, kHidden, kAllShown);
  EXPECT_EQ(Rasterised(page, {80, 25}, kUnderline, {false, true}), without);
  EXPECT_EQ(Rasterised(page, {81, 25}, kUnderline, kAllShown), without);
  EXPECT_EQ(Rasterised(page, {0, 0}, kUnderline, kAllShown), without);
  EXPECT_EQ(Rasterised(page, {1, 26}, kUnderline, kAllShown), without);
}

// A blinking space has no pixels to hide, and red on red looks the same in both phases, so neither
// counts. The last case sits in the bottom right cell, so the search has to reach the end of the
// page.
TEST(Rasteriser, APageBlinksOnlyWhereABlinkingCellShowsSomething) {
  EXPECT_FALSE(console::vga::PageBlinks(PageWith({{{1, 1}, {'A', kYellowOnBlue}}})));
  EXPECT_FALSE(console::vga::PageBlinks(PageWith({{{1, 1}, {' ', kBlinkingWhiteOnRed}}})));
  EXPECT_FALSE(console::vga::PageBlinks(PageWith({{{1, 1}, {'A', console::MakeAttribute(4, 4, true)}}})));
  EXPECT_TRUE(console::vga::PageBlinks(PageWith({{{80, 25}, {'A', kBlinkingWhiteOnRed}}})));
}

}  // namespace
