#include "row_painter.h"

#include <utility>

#include "control_sequences.h"
#include "glyph_encoding.h"
#include "palette.h"

namespace console::ansi {

namespace {

// A shorter blank run never goes out cheaper as an erase than as spaces.
constexpr int kShortestErasedRun = 3;

std::size_t At(int col) { return static_cast<std::size_t>(col - 1); }

// CSI n <final>, with n left out where it is 1.
std::string CountedControl(int count, char final) {
  std::string out(sequences::kControlSequenceIntroducer);
  if (count != 1) out += std::to_string(count);
  out += final;
  return out;
}

// Down by line feeds where they are shorter and reach the terminal as sent.
std::string VerticalMove(int fromRow, int toRow, bool lineFeeds) {
  if (toRow == fromRow) return {};
  if (toRow < fromRow) return CountedControl(fromRow - toRow, sequences::kCursorUpFinal);
  const std::string down = CountedControl(toRow - fromRow, sequences::kCursorDownFinal);
  const auto rows = static_cast<std::size_t>(toRow - fromRow);
  if (!lineFeeds || rows * sequences::kLineFeed.size() > down.size()) return down;
  std::string feeds;
  for (int row = fromRow; row < toRow; ++row) feeds += sequences::kLineFeed;
  return feeds;
}

// To column 1 of a row below by CR and line feeds: where a BBS sends each line feed on as
// CR LF, the cursor still lands there.
std::string FirstColumnBelow(int fromRow, int toRow) {
  std::string out(sequences::kCarriageReturn);
  for (int row = fromRow; row < toRow; ++row) out += sequences::kLineFeed;
  return out;
}

// The row as it is once the cursor has come to its first column.
ShownRow AtFirstColumn(const ShownRow& shown) {
  ShownRow there = shown;
  there.place = Place{1, shown.row};
  return there;
}

void KeepShorter(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

// A blank sent in these colours shows the blank of `attribute`.
bool PenShowsBlank(std::optional<Attribute> pen, Attribute attribute) {
  return pen && BackgroundOf(*pen) == BackgroundOf(attribute) && BlinksIn(*pen) == BlinksIn(attribute);
}

// The colours to send a blank of `attribute` in: the foreground in force kept, since a
// blank shows none, so that only the background or blink change.
Attribute BlankPen(std::optional<Attribute> pen, Attribute attribute) {
  if (!pen) return attribute;
  return static_cast<Attribute>((*pen & kForegroundMask) | (attribute & (kBackgroundMask | kBlinkBit)));
}

// The last column of the run of blanks from `col` that an erase can make: one
// background, no blink. Before `col` when there is none.
int BlankRunEnd(const WantedRow& wanted, int col, int toCol) {
  const Cell first = wanted[At(col)];
  if (!IsBlank(first) || BlinksIn(first.attribute)) return col - 1;
  int end = col;
  while (end < toCol && LookOf(wanted[At(end + 1)]) == LookOf(first)) ++end;
  return end;
}

}  // namespace

RowLooks LooksOf(const RowCells& cells) {
  RowLooks looks{};
  for (std::size_t col = 0; col < looks.size(); ++col) looks[col] = cells[col] ? LookOf(*cells[col]) : kUnknownLook;
  return looks;
}

RowLooks LooksOf(const WantedRow& cells) {
  RowLooks looks{};
  for (std::size_t col = 0; col < looks.size(); ++col) looks[col] = LookOf(cells[col]);
  return looks;
}

RowPainter::RowPainter(ColourScheme scheme, GlyphEncoding encoding, LastColumn lastColumn, bool repeats, bool lineFeeds,
                       bool deleteKeepsLastGlyph, bool erasesCharacters, bool erasesToRowEnd)
    : scheme_(scheme),
      encoding_(encoding),
      lastColumn_(lastColumn),
      repeats_(repeats),
      lineFeeds_(lineFeeds),
      deleteKeepsLastGlyph_(deleteKeepsLastGlyph),
      erasesCharacters_(erasesCharacters),
      erasesToRowEnd_(erasesToRowEnd) {}

void RowPainter::Paint(ShownRow& shown, const WantedRow& wanted, std::string& out) const {
  PaintRange(shown, wanted, 1, kColumns, erasesCharacters_ || erasesToRowEnd_, out);
}

void RowPainter::PaintRange(ShownRow& shown, const WantedRow& wanted, int fromCol, int toCol, bool weighErases,
                            std::string& out) const {
  for (int col = fromCol; col <= toCol; ++col) {
    if (LooksRight(shown.cells[At(col)], wanted[At(col)]) || WouldScroll(shown.row, col)) continue;
    if (weighErases) {
      const int runEnd = BlankRunEnd(wanted, col, toCol);
      if (runEnd - col + 1 >= kShortestErasedRun) {
        col = PaintBlankRun(shown, wanted, col, runEnd, out);
        continue;
      }
    }
    MoveTo(shown, wanted, col, out);
    PutCell(shown, wanted[At(col)], col, out);
    col = RepeatCell(shown, wanted, col, toCol, out);
  }
}

// The cells after `col` that the glyph just written shows as they are wanted, in the
// colours in force, up to the last that is not right yet, sent as REP where that is
// shorter than sending them. Returns the last column dealt with.
int RowPainter::RepeatCell(ShownRow& shown, const WantedRow& wanted, int col, int toCol, std::string& out) const {
  if (!repeats_) return col;
  const Cell repeated{wanted[At(col)].character, *shown.pen};
  int end = col;
  int lastNeeded = col;
  while (end < toCol && LookOf(repeated) == LookOf(wanted[At(end + 1)]) && !WouldScroll(shown.row, end + 1)) {
    ++end;
    if (!LooksRight(shown.cells[At(end)], wanted[At(end)])) lastNeeded = end;
  }
  const int count = lastNeeded - col;
  const std::string control = CountedControl(count, sequences::kRepeatFinal);
  if (count == 0 ||
      control.size() >= static_cast<std::size_t>(count) * GlyphBytes(repeated.character, encoding_).size())
    return col;
  out += control;
  for (int at = col + 1; at <= lastNeeded; ++at) shown.cells[At(at)] = repeated;
  shown.place = PlaceAfterGlyph(lastNeeded, shown.row);
  return lastNeeded;
}

// The run written, erased, or erased with the rest of the row, whichever gives the
// shorter row. Writing and erasing the run leave the row alike but for where the cursor
// is, so they are judged by their bytes and the move to the next cell to write. Erasing
// to the end of the row changes the cells after the run too: it is judged against the
// better of the two by painting the rest of the row after each. Returns the last column
// dealt with.
int RowPainter::PaintBlankRun(ShownRow& shown, const WantedRow& wanted, int fromCol, int toCol,
                              std::string& out) const {
  struct Way {
    ShownRow shown;
    std::string bytes;
  };
  const auto wayBy = [&](auto act) {
    Way way{shown, {}};
    act(way.shown, way.bytes);
    return way;
  };
  int next = toCol + 1;
  while (next <= kColumns && LooksRight(shown.cells[At(next)], wanted[At(next)])) ++next;
  const auto bytesOnToNext = [&](const Way& way) {
    if (next > kColumns) return way.bytes.size();
    ShownRow moved = way.shown;
    std::string move;
    MoveTo(moved, wanted, next, move);
    return way.bytes.size() + move.size();
  };
  // Each blank the run still needs takes a byte or more written: an erase that costs no
  // more needs no writing tried.
  std::size_t leastWritten = 0;
  for (int col = fromCol; col <= toCol; ++col)
    leastWritten += LooksRight(shown.cells[At(col)], wanted[At(col)]) ? 0 : 1;
  std::optional<Way> best;
  if (erasesCharacters_ || (toCol == kColumns && erasesToRowEnd_))
    best = wayBy([&](ShownRow& row, std::string& bytes) { Erase(row, wanted, fromCol, toCol, bytes); });
  if (!best || bytesOnToNext(*best) > leastWritten) {
    Way written =
        wayBy([&](ShownRow& row, std::string& bytes) { PaintRange(row, wanted, fromCol, toCol, false, bytes); });
    if (!best || bytesOnToNext(written) <= bytesOnToNext(*best)) best = std::move(written);
  }
  if (erasesToRowEnd_ && toCol < kColumns) {
    const auto rowBytes = [&](const Way& way) {
      ShownRow rest = way.shown;
      std::string restBytes;
      PaintRange(rest, wanted, toCol + 1, kColumns, false, restBytes);
      return way.bytes.size() + restBytes.size();
    };
    Way toRowEnd = wayBy([&](ShownRow& row, std::string& bytes) { Erase(row, wanted, fromCol, kColumns, bytes); });
    if (rowBytes(toRowEnd) < rowBytes(*best)) best = std::move(toRowEnd);
  }
  shown = std::move(best->shown);
  out += best->bytes;
  return toCol;
}

// Columns `fromCol` to `toCol` blank in the background of the page's cell at `fromCol`:
// by EL where they reach the end of the row and it may be used, by ECH otherwise.
void RowPainter::Erase(ShownRow& shown, const WantedRow& wanted, int fromCol, int toCol, std::string& out) const {
  MoveTo(shown, wanted, fromCol, out);
  const Cell blank = wanted[At(fromCol)];
  if (!PenShowsBlank(shown.pen, blank.attribute)) SetPen(shown, BlankPen(shown.pen, blank.attribute), out);
  if (toCol == kColumns && erasesToRowEnd_)
    out += sequences::kEraseToEndOfLine;
  else
    out += CountedControl(toCol - fromCol + 1, sequences::kEraseCharactersFinal);
  for (int col = fromCol; col <= toCol; ++col) shown.cells[At(col)] = Cell{kSpace, *shown.pen};
}

void RowPainter::Shift(ShownRow& shown, const WantedRow& wanted, RowShift shift, std::string& out) const {
  MoveTo(shown, wanted, shift.fromCol, out);
  const bool left = shift.direction == RowShift::Direction::Left;
  out += CountedControl(shift.count, left ? sequences::kDeleteCharactersFinal : sequences::kInsertCharactersFinal);
  const RowCells before = shown.cells;
  for (int col = shift.fromCol; col <= kColumns; ++col) {
    const int source = left ? col + shift.count : col - shift.count;
    const bool lost = left && source == kColumns && !deleteKeepsLastGlyph_;
    const bool kept = source >= shift.fromCol && source <= kColumns && !lost;
    shown.cells[At(col)] = kept ? before[At(source)] : std::nullopt;
  }
}

void RowPainter::SetPen(ShownRow& shown, Attribute attribute, std::string& out) const {
  out += AttributeChange(shown.pen, attribute, scheme_);
  shown.pen = attribute;
}

// A blank goes out in the foreground in force.
void RowPainter::PutCell(ShownRow& shown, Cell cell, int col, std::string& out) const {
  if (cell.character != kSpace)
    SetPen(shown, cell.attribute, out);
  else if (!PenShowsBlank(shown.pen, cell.attribute))
    SetPen(shown, BlankPen(shown.pen, cell.attribute), out);
  out += GlyphBytes(cell.character, encoding_);
  shown.cells[At(col)] = Cell{cell.character, *shown.pen};
  shown.place = PlaceAfterGlyph(col, shown.row);
}

// Where the cursor is after a glyph written to `col`.
Place RowPainter::PlaceAfterGlyph(int col, int row) const {
  if (col < kColumns) return Place{col + 1, row};
  return lastColumn_ == LastColumn::Stays ? Place{0, row, true} : Place{};
}

// Where the cursor goes on at once from the last column, a glyph in the bottom right
// cell scrolls the screen: that cell is never written.
bool RowPainter::WouldScroll(int row, int col) const {
  return lastColumn_ == LastColumn::WrapsAtOnce && row == kRows && col == kColumns;
}

void RowPainter::MoveTo(ShownRow& shown, const WantedRow& wanted, int col, std::string& out) const {
  if (shown.place.col == col && shown.place.row == shown.row) return;
  std::string best = sequences::CursorPosition(col, shown.row);
  if (shown.place.row != 0) {
    KeepShorter(best, VerticalMove(shown.place.row, shown.row, lineFeeds_) + HorizontalMove(shown, wanted, col));
    if (!lineFeeds_ && shown.row > shown.place.row)
      KeepShorter(best,
                  FirstColumnBelow(shown.place.row, shown.row) + HorizontalMove(AtFirstColumn(shown), wanted, col));
  }
  out += best;
  shown.place = Place{col, shown.row};
}

// The cheapest way along the row from the cursor's column (0 if not known) to `toCol`.
std::string RowPainter::HorizontalMove(const ShownRow& shown, const WantedRow& wanted, int toCol) const {
  const int fromCol = shown.place.col;
  if (fromCol == toCol) return {};
  if (toCol == kColumns && shown.place.inLastColumn && shown.place.row != shown.row) return {};
  std::string best(sequences::kCarriageReturn);
  if (toCol > 1) best += CountedControl(toCol - 1, sequences::kCursorForwardFinal);
  if (fromCol == 0) return best;
  if (toCol < fromCol) {
    KeepShorter(best, CountedControl(fromCol - toCol, sequences::kCursorBackFinal));
    return best;
  }
  KeepShorter(best, CountedControl(toCol - fromCol, sequences::kCursorForwardFinal));
  if (shown.place.row == shown.row) {
    if (std::optional<std::string> gap = ReprintGap(shown, wanted, toCol, best.size())) best = std::move(*gap);
  }
  return best;
}

// Sending again the cells between here and there is often shorter than a move; only
// cells that look right and would come out the same in the colours in force qualify.
// Empty unless shorter than `shorterThan` bytes.
std::optional<std::string> RowPainter::ReprintGap(const ShownRow& shown, const WantedRow& wanted, int toCol,
                                                  std::size_t shorterThan) const {
  if (!shown.pen || toCol - shown.place.col >= static_cast<int>(shorterThan)) return std::nullopt;
  std::string out;
  for (int col = shown.place.col; col < toCol && out.size() < shorterThan; ++col) {
    const Cell cell = wanted[At(col)];
    const std::optional<Cell>& there = shown.cells[At(col)];
    if (there != Cell{cell.character, *shown.pen} || !LooksRight(there, cell)) return std::nullopt;
    out += GlyphBytes(cell.character, encoding_);
  }
  if (out.size() >= shorterThan) return std::nullopt;
  return out;
}

}  // namespace console::ansi
