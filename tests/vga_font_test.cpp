// The PC font kept in the tree: every code has its own glyph, and the block characters
// are where CP437 puts them.
#include "vga_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using console::vga::Glyph;
using console::vga::kVgaFont;

bool IsBlank(const Glyph& glyph) {
  return std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t row) { return row == 0; });
}

TEST(VgaFont, OnlyNulSpaceAndCode255AreBlankAndEveryOtherGlyphIsItsOwn) {
  std::set<Glyph> seen;
  for (int code = 0; code < 256; ++code) {
    const Glyph& glyph = kVgaFont[code];
    if (code == 0 || code == 32 || code == 255) {
      EXPECT_TRUE(IsBlank(glyph)) << code;
      continue;
    }
    EXPECT_FALSE(IsBlank(glyph)) << code;
    EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " repeats another glyph";
  }
}

// The VGA's own font splits the cell unevenly between the upper half block (7 lines)
// and the lower (9), so the two are checked as complements.
TEST(VgaFont, TheBlockCharactersFillTheCellAndTheHalvesComplementEachOther) {
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(kVgaFont[219][y], 0xFF) << "full block, line " << y;
    EXPECT_EQ(kVgaFont[221][y], 0xF0) << "left half, line " << y;
    EXPECT_EQ(kVgaFont[222][y], 0x0F) << "right half, line " << y;
    EXPECT_EQ(kVgaFont[220][y] ^ kVgaFont[223][y], 0xFF) << "lower and upper half, line " << y;
    EXPECT_TRUE(kVgaFont[220][y] == 0 || kVgaFont[220][y] == 0xFF) << "lower half, line " << y;
  }
  EXPECT_EQ(kVgaFont[220][15], 0xFF);
  EXPECT_EQ(kVgaFont[223][0], 0xFF);
}

}  // namespace
