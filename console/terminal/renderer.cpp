#include "renderer.h"

#include <algorithm>

#include "control_sequences.h"
#include "cp437.h"

namespace console::terminal {

namespace {

constexpr std::uint8_t kSpace = ' ';
constexpr std::uint8_t kNull = 0;
constexpr std::uint8_t kNonBreakingBlank = 255;

// Codes 0 and 255 look like a space; sending a space keeps the terminal's cell plain.
std::uint8_t Shown(std::uint8_t character) {
  return (character == kNull || character == kNonBreakingBlank) ? kSpace : character;
}

Cell ShownCell(Cell cell) { return Cell{Shown(cell.character), cell.attribute}; }

std::size_t IndexOf(int col, int row) { return static_cast<std::size_t>((row - 1) * kColumns + (col - 1)); }

std::string Glyph(std::uint8_t character) {
  std::string out;
  AppendUtf8(out, Cp437ToUnicode(Shown(character)));
  return out;
}

// CSI n <final>, with n left out where it is 1.
std::string RelativeMove(int count, char final) {
  std::string out(sequences::kControlSequenceIntroducer);
  if (count != 1) out += std::to_string(count);
  out += final;
  return out;
}

std::string VerticalMove(int fromRow, int toRow) {
  if (toRow == fromRow) return {};
  if (toRow < fromRow) return RelativeMove(fromRow - toRow, sequences::kCursorUpFinal);
  std::string lineFeeds;
  for (int row = fromRow; row < toRow; ++row) lineFeeds += sequences::kLineFeed;
  const std::string down = RelativeMove(toRow - fromRow, sequences::kCursorDownFinal);
  return lineFeeds.size() <= down.size() ? lineFeeds : down;
}

void KeepShorter(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

}  // namespace

Renderer::Renderer(ColourScheme scheme) : scheme_(scheme) {}

void Renderer::Invalidate() {
  front_.fill(std::nullopt);
  attribute_.reset();
  place_ = Place{};
}

std::string Renderer::Render(const ScreenImage& page, CursorPosition cursor) {
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kColumns; ++col) {
      const Cell cell = ShownCell(CellAt(page, col, row));
      if (front_[IndexOf(col, row)] == cell) continue;
      MoveTo(out, page, col, row);
      PutCellAt(out, cell, col, row);
    }
  }
  MoveTo(out, page, std::clamp(cursor.col, 1, kColumns), std::clamp(cursor.row, 1, kRows));
  return out;
}

void Renderer::PutCellAt(std::string& out, Cell cell, int col, int row) {
  out += AttributeChange(attribute_, cell.attribute, scheme_);
  attribute_ = cell.attribute;
  out += Glyph(cell.character);
  front_[IndexOf(col, row)] = cell;
  // With autowrap off the cursor stays in the last column, but terminals differ on
  // what a relative move does from there, so the column counts as unknown.
  place_ = Place{col < kColumns ? col + 1 : 0, row};
}

void Renderer::MoveTo(std::string& out, const ScreenImage& page, int col, int row) {
  if (place_.col == col && place_.row == row) return;
  std::string best = sequences::CursorPosition(col, row);
  if (place_.row != 0) {
    const bool sameRow = place_.row == row;
    KeepShorter(best, VerticalMove(place_.row, row) + HorizontalMove(page, place_.col, col, row, sameRow));
  }
  out += best;
  place_ = Place{col, row};
}

// The cheapest way along a row from `fromCol` (0 if not known) to `toCol`.
std::string Renderer::HorizontalMove(const ScreenImage& page, int fromCol, int toCol, int row, bool sameRow) const {
  if (fromCol == toCol) return {};
  std::string best(sequences::kCarriageReturn);
  if (toCol > 1) best += RelativeMove(toCol - 1, sequences::kCursorForwardFinal);
  if (fromCol == 0) return best;
  if (toCol < fromCol) {
    KeepShorter(best, RelativeMove(fromCol - toCol, sequences::kCursorBackFinal));
    return best;
  }
  KeepShorter(best, RelativeMove(toCol - fromCol, sequences::kCursorForwardFinal));
  if (sameRow) {
    if (std::optional<std::string> gap = ReprintGap(page, fromCol, toCol, row)) KeepShorter(best, std::move(*gap));
  }
  return best;
}

// Sending again the unchanged cells between here and there is often shorter than a
// move; only cells already in the colours in force can be sent that way.
std::optional<std::string> Renderer::ReprintGap(const ScreenImage& page, int fromCol, int toCol, int row) const {
  std::string out;
  for (int col = fromCol; col < toCol; ++col) {
    const Cell cell = ShownCell(CellAt(page, col, row));
    if (front_[IndexOf(col, row)] != cell || attribute_ != cell.attribute) return std::nullopt;
    out += Glyph(cell.character);
  }
  return out;
}

}  // namespace console::terminal
