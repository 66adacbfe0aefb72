#include "size_notice.h"

#include <algorithm>
#include <array>

#include "control_sequences.h"
#include "screen.h"

namespace console::terminal {

namespace {

std::string SizeText(int columns, int rows) { return std::to_string(columns) + " x " + std::to_string(rows); }

std::string MoveTo(int col, int row) {
  return std::string(sequences::kControlSequenceIntroducer) + std::to_string(row) + ';' + std::to_string(col) +
         sequences::kCursorPositionFinal;
}

}  // namespace

bool HoldsPage(TerminalSize size) { return size.columns >= kColumns && size.rows >= kRows; }

std::string SizeNotice(TerminalSize size) {
  const std::array<std::string, 3> lines = {"Terminal too small", "needs " + SizeText(kColumns, kRows),
                                            "has " + SizeText(size.columns, size.rows)};
  const int width = std::max(size.columns, 1);
  const int height = std::max(size.rows, 1);
  std::string out(sequences::kResetColours);
  out += sequences::kCursorHome;
  out += sequences::kEraseScreen;
  const int firstRow = std::max(1, (height - static_cast<int>(lines.size())) / 2 + 1);
  for (std::size_t at = 0; at < lines.size(); ++at) {
    const int row = firstRow + static_cast<int>(at);
    if (row > height) break;
    const std::string text = lines[at].substr(0, static_cast<std::size_t>(width));
    const int col = std::max(1, (width - static_cast<int>(text.size())) / 2 + 1);
    out += MoveTo(col, row) + text;
  }
  return out;
}

}  // namespace console::terminal
