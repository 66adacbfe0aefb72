#include "cursor_lines.h"

#include <algorithm>

#include "text_mode.h"

namespace console::vga {

namespace {

constexpr int kCgaBottomLine = 7;
constexpr int kBottomLine = kCellHeight - 1;
constexpr int kUnderlineBottom = kBottomLine - 1;  // the VGA leaves the cell's last line free
constexpr int kLowestTopHalfLine = 3;              // shapes ending here are not moved
constexpr int kTallCursorLines = 2;                // more lines than start + this reach the bottom
constexpr int kHighestFullStart = 2;               // a tall cursor starting lower fills the lower half
constexpr int kLowerHalfStart = kCellHeight / 2;

bool IsCgaShape(int start, int end) { return start <= kCgaBottomLine && end <= kCgaBottomLine; }

ScanLines Emulated(int start, int end) {
  if (end <= kLowestTopHalfLine) return {start, end};
  if (start + kTallCursorLines < end) return {start > kHighestFullStart ? kLowerHalfStart : start, kBottomLine};
  return {kUnderlineBottom - (end - start), kUnderlineBottom};
}

}  // namespace

std::optional<ScanLines> CursorScanLines(CursorShape shape) {
  if (CursorIsHidden(shape)) return std::nullopt;
  const int start = CursorStartLine(shape);
  const int end = CursorEndLine(shape);
  if (start > end) return std::nullopt;
  ScanLines lines = IsCgaShape(start, end) ? Emulated(start, end) : ScanLines{start, end};
  if (lines.first > kBottomLine) return std::nullopt;
  lines.last = std::min(lines.last, kBottomLine);
  return lines;
}

}  // namespace console::vga
