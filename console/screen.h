// The PC colour text screen: 80 x 25 cells of a CP437 character and its attribute.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace console {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kCellCount = kColumns * kRows;
constexpr int kBytesPerCell = 2;
constexpr int kRowBytes = kColumns * kBytesPerCell;
constexpr int kScreenBytes = kCellCount * kBytesPerCell;  // 4000

// Attribute byte: bits 0-3 foreground, 4-6 background, 7 blink.
using Attribute = std::uint8_t;
constexpr Attribute kForegroundMask = 0x0F;
constexpr Attribute kBackgroundMask = 0x70;
constexpr Attribute kBlinkBit = 0x80;

constexpr Attribute MakeAttribute(int foreground, int background, bool blink = false) {
  return static_cast<Attribute>((blink ? kBlinkBit : 0) | ((background & 7) << 4) | (foreground & 15));
}
constexpr int ForegroundOf(Attribute a) { return a & kForegroundMask; }
constexpr int BackgroundOf(Attribute a) { return (a & kBackgroundMask) >> 4; }
constexpr bool BlinksIn(Attribute a) { return (a & kBlinkBit) != 0; }

struct Cell {
  std::uint8_t character = ' ';
  Attribute attribute = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A raw full screen, row by row, each cell as character byte then attribute byte.
using ScreenImage = std::array<std::uint8_t, kScreenBytes>;

// Byte offset of cell (col, row), both 1-based.
constexpr std::size_t CellOffset(int col, int row) {
  return static_cast<std::size_t>(((row - 1) * kColumns + (col - 1)) * kBytesPerCell);
}
constexpr bool OnScreen(int col, int row) { return col >= 1 && col <= kColumns && row >= 1 && row <= kRows; }

inline Cell CellAt(const ScreenImage& image, int col, int row) {
  const std::size_t at = CellOffset(col, row);
  return Cell{image[at], image[at + 1]};
}
inline void PutCell(ScreenImage& image, int col, int row, Cell cell) {
  const std::size_t at = CellOffset(col, row);
  image[at] = cell.character;
  image[at + 1] = cell.attribute;
}

}  // namespace console
