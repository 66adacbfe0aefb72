// What counts as drawn when the host finds the line for the shell: a glyph, or a
// coloured background; codes 0 and 255 show blank like the space.
#include "end_placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colours.h"

namespace console::ansi {
namespace {

// Each case lists a few cells to lay over a page of spaces on black, and the one parameterised
// test builds that page, asks LastDrawnRow for its answer and compares it with the row the case
// expects.
struct Placed {
  int col;
  int row;
  Cell cell;
};

struct DrawnCase {
  // Also becomes the test's name suffix, so it must be unique in the table and hold only letters,
  // digits or underscores, as GoogleTest demands.
  const char* name;
  std::vector<Placed> cells;
  // Rows count from 1, which leaves 0 to mean nothing is drawn; glyphs on rows 3 and 18 give 18.
  int lastDrawnRow;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in DrawnCase's namespace;
// otherwise failures show raw bytes in place of the name.
void PrintTo(const DrawnCase& drawn, std::ostream* out) { *out << drawn.name; }

class LastDrawnRowTest : public testing::TestWithParam<DrawnCase> {};

TEST_P(LastDrawnRowTest, IsTheLowestRowWithSomethingToSee) {
  ScreenImage page{};
  // Every cell starts as a space on black, so only the case's own cells can count as drawn.
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kColumns; ++col) PutCell(page, col, row, Cell{' ', kLightGreyOnBlack});
  // Must follow the fill, which would otherwise overwrite these cells with spaces.
  for (const Placed& placed : GetParam().cells) PutCell(page, placed.col, placed.row, placed.cell);
  EXPECT_EQ(LastDrawnRow(page), GetParam().lastDrawnRow);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Pages, LastDrawnRowTest, testing::Values(
    DrawnCase{"Blank",                   {},                                                      0},
    DrawnCase{"AGlyph",                  {{40, 7, {'A', kLightGreyOnBlack}}},                          7},
    DrawnCase{"ACornerCell",             {{80, 25, {'x', kLightGreyOnBlack}}},                         25},
    DrawnCase{"ASpaceOnBlue",            {{1, 12, {' ', MakeAttribute(kLightGrey, kBlue)}}},      12},
    DrawnCase{"BlankCodesOnBlack",       {{3, 20, {0, kLightGreyOnBlack}}, {4, 21, {255, kLightGreyOnBlack}}}, 0},
    DrawnCase{"AGlyphInBlackOnBlack",    {{5, 9, {'#', MakeAttribute(kBlack, kBlack)}}},          9},
    DrawnCase{"TheLowestOfSeveral",      {{1, 3, {'a', kLightGreyOnBlack}}, {9, 18, {'b', kLightGreyOnBlack}}}, 18}),
    [](const testing::TestParamInfo<DrawnCase>& test) { return std::string(test.param.name); });
// clang-format on

}  // namespace
}  // namespace console::ansi
