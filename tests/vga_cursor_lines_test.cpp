// The cursor's scan lines on the VGA's 16-line cell for the shapes set through the BIOS.
#include <gtest/gtest.h>

#include "cursor_lines.h"

namespace {

using console::vga::CursorScanLines;
using console::vga::ScanLines;

struct ShapeCase {
  console::CursorShape shape;
  // Both ends are lit, so {0, 0} is one line; nullopt means that no cursor is drawn.
  std::optional<ScanLines> lines;
  const char* why;
};

// clang-format off
const ShapeCase kShapes[] = {
    {0x0607, ScanLines{13, 14}, "the colour underline: the VGA's own underline"},
    {0x0007, ScanLines{0, 15}, "the colour block: the whole cell"},
    {0x2000, std::nullopt, "the hide bit"},
    {0x2607, std::nullopt, "the hide bit whatever the lines"},
    {0x4607, ScanLines{13, 14}, "bits 14 and 15, kept from a shape read at start, change nothing"},
    {0x0707, ScanLines{14, 14}, "a one-line cursor at the foot"},
    {0x0507, ScanLines{12, 14}, "three lines stay three lines at the foot"},
    {0x0407, ScanLines{8, 15}, "a tall cursor starting low fills the lower half"},
    {0x0207, ScanLines{2, 15}, "a tall cursor starting high keeps its start"},
    {0x0103, ScanLines{1, 3}, "ending in the top half, not moved"},
    {0x0000, ScanLines{0, 0}, "the top line alone"},
    {0x0D0E, ScanLines{13, 14}, "the VGA's own lines are taken as they are"},
    {0x001F, ScanLines{0, 15}, "lines below the cell are cut off"},
    {0x1011, std::nullopt, "starting below the cell"},
    {0x0706, std::nullopt, "start below end: the VGA shows no cursor"},
};
// clang-format on

TEST(CursorScanLines, ShapesOnTheSixteenLineCell) {
  for (const ShapeCase& c : kShapes)
    EXPECT_EQ(CursorScanLines(c.shape), c.lines) << std::hex << c.shape << ": " << c.why;
}

}  // namespace
