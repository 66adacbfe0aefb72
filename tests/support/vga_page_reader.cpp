/*
 * Turns rendered VGA pictures back into a page of text cells. One base picture gives each cell's
 * pixels as palette numbers, and these are matched against the font's glyphs to find a character
 * and its colours. Pictures of other blink phases are then compared with the base cell by cell: a
 * difference when the cursor is on gives the cursor's position, and one when the characters are
 * off gives the blink bit. Cells that match no glyph are listed in unreadable and the scan goes
 * on.
 */
#include "vga_page_reader.h"

#include <array>
#include <optional>
#include <set>

#include "text_mode.h"
#include "vga_font.h"
#include "vga_palette.h"

namespace testing_support {

namespace {

using console::Cell;
using console::vga::kCellHeight;
using console::vga::kCellWidth;
using console::vga::kGlyphWidth;

constexpr int kNoColour = -1;
// Backgrounds stop at 7 because the attribute bit above them means blink.
constexpr int kBackgrounds = 8;
constexpr std::uint8_t kSpace = ' ';
constexpr std::uint8_t kFullBlock = 219;
constexpr int kCodes = 256;
constexpr std::size_t kBytesPerPixel = 4;

// A cell's pixels as PC colour numbers, row by row.
using CellColours = std::array<int, kCellWidth * kCellHeight>;

// The match on red, green and blue is exact and the fourth byte is ignored; a shade off by one
// gives kNoColour, which makes the whole cell unreadable.
int ColourAt(const VgaPicture& picture, int x, int y) {
  const std::uint8_t* pixel =
      &picture.rgba[(static_cast<std::size_t>(y) * console::vga::kFrameWidth + x) * kBytesPerPixel];
  for (int colour = 0; colour < static_cast<int>(console::kVgaPalette.size()); ++colour) {
    const console::Rgb rgb = console::kVgaPalette[colour];
    if (pixel[0] == rgb.red && pixel[1] == rgb.green && pixel[2] == rgb.blue) return colour;
  }
  return kNoColour;
}

CellColours ColoursOf(const VgaPicture& picture, int col, int row) {
  CellColours colours{};
  for (int y = 0; y < kCellHeight; ++y)
    for (int x = 0; x < kCellWidth; ++x)
      colours[y * kCellWidth + x] = ColourAt(picture, (col - 1) * kCellWidth + x, (row - 1) * kCellHeight + y);
  return colours;
}

bool Draws(std::uint8_t code, int foreground, int background, const CellColours& colours) {
  const console::vga::Glyph& glyph = console::vga::kVgaFont[code];
  const bool repeats = code >= console::vga::kFirstLineDrawingCode && code <= console::vga::kLastLineDrawingCode;
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      // A cell is wider than its glyph. The extra columns are background, except that line-drawing
      // codes repeat their last glyph column so that lines join across cells.
      const bool ink = x < kGlyphWidth ? console::vga::GlyphPixel(glyph, x, y)
                                       : repeats && console::vga::GlyphPixel(glyph, kGlyphWidth - 1, y);
      if (colours[y * kCellWidth + x] != (ink ? foreground : background)) return false;
    }
  }
  return true;
}

std::optional<Cell> CellDrawing(const CellColours& colours) {
  const std::set<int> used(colours.begin(), colours.end());
  if (used.count(kNoColour) != 0 || used.size() > 2) return std::nullopt;
  // Many cells look alike in a single colour, so one answer is fixed: colour 1 reads as a space on
  // background 1, while 12, too high for a background, reads as a full block in 12 on 0.
  if (used.size() == 1) {
    const int colour = *used.begin();
    if (colour < kBackgrounds) return Cell{kSpace, console::MakeAttribute(0, colour)};
    return Cell{kFullBlock, console::MakeAttribute(colour, 0)};
  }
  const int first = *used.begin();
  const int second = *used.rbegin();
  // The set only sorts the two numbers and cannot tell which is ink, so both ways are tried. For 7
  // and 12, the pair with 12 behind is skipped and only 12 on 7 is matched.
  for (const auto& [foreground, background] : {std::pair{first, second}, std::pair{second, first}}) {
    if (background >= kBackgrounds) continue;
    // Where glyphs look the same, the lowest code wins.
    for (int code = 0; code < kCodes; ++code)
      if (Draws(static_cast<std::uint8_t>(code), foreground, background, colours))
        return Cell{static_cast<std::uint8_t>(code), console::MakeAttribute(foreground, background)};
  }
  return std::nullopt;
}

const VgaPicture* PictureIn(const std::vector<VgaPicture>& pictures, bool cursorShown, bool charactersShown) {
  for (const VgaPicture& picture : pictures)
    if (picture.phase.cursorShown == cursorShown && picture.phase.charactersShown == charactersShown) return &picture;
  return nullptr;
}

// The picture to read the cells from: characters shown and, where there is one, the cursor off.
const VgaPicture& BasePicture(const std::vector<VgaPicture>& pictures) {
  if (const VgaPicture* picture = PictureIn(pictures, false, true)) return *picture;
  if (const VgaPicture* picture = PictureIn(pictures, true, true)) return *picture;
  return pictures.front();
}

}  // namespace

VgaPage ReadVgaPage(const std::vector<VgaPicture>& pictures) {
  VgaPage read;
  if (pictures.empty()) return read;
  const VgaPicture& base = BasePicture(pictures);
  // Each comparison picture differs from the base in one phase only, so a changed cell has a
  // single cause. Without such a picture, the cursor or the blink bits keep their defaults.
  const VgaPicture* charactersOff = PictureIn(pictures, base.phase.cursorShown, !base.phase.charactersShown);
  const VgaPicture* cursorOn = base.phase.cursorShown ? nullptr : PictureIn(pictures, true, base.phase.charactersShown);
  for (int row = 1; row <= console::kRows; ++row) {
    for (int col = 1; col <= console::kColumns; ++col) {
      const CellColours colours = ColoursOf(base, col, row);
      // Compared before decoding, so the cursor is found even on a cell that turns out unreadable.
      if (cursorOn != nullptr && ColoursOf(*cursorOn, col, row) != colours) read.cursor = {col, row};
      std::optional<Cell> cell = CellDrawing(colours);
      if (!cell) {
        read.unreadable.append("(").append(std::to_string(col)).append(", ").append(std::to_string(row)).append(") ");
        continue;
      }
      // A blinking space looks the same in both phases, so it is read without the blink bit.
      if (charactersOff != nullptr && ColoursOf(*charactersOff, col, row) != colours)
        cell->attribute = static_cast<console::Attribute>(cell->attribute | console::kBlinkBit);
      console::PutCell(read.page, col, row, *cell);
    }
  }
  return read;
}

}  // namespace testing_support
