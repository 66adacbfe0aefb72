/*
 * Prices the drawing of each frame in bytes without producing any output. Next draws the frame on
 * two separate Terminal states, one that only rewrites cells and one that may also shift and
 * erase; each keeps the cells, pen and cursor the frame before left, so frames must come in order
 * and one Floors serves one run. Draw weighs an erase of the whole screen, DrawRows goes down the
 * rows, and PaintRow prices a single row and returns the state after it. BestRow compares several
 * such results and keeps the cheapest for that row, without looking ahead to later rows.
 */
#include "floors.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "cp437.h"

namespace bench {

namespace {

using Cursor = Floors::Cursor;
using Pen = Floors::Pen;
using Row = Floors::Row;

constexpr int kControlBytes = 3;          // CSI and a final byte
constexpr int kColourParameterBytes = 2;  // 3x, 9x, 4x, 39, 49
constexpr int kBlinkOnBytes = 1;          // 5
constexpr int kBlinkOffBytes = 2;         // 25
constexpr int kEraseToRowEndBytes = 3;    // CSI K
constexpr int kEraseScreenBytes = 4;      // CSI 2 J
constexpr int kDecimal = 10;

// Rows and columns count from 1 here; a 0, the unknown cursor, must not get this far, as it would
// wrap to a huge index.
std::size_t At(int oneBased) { return static_cast<std::size_t>(oneBased - 1); }

bool IsBlank(const FrameCell& cell) { return cell.glyph == U' '; }

// An unknown cell matches nothing, so it is always sent. A blank shows no foreground, so a
// difference there alone is no change.
bool LooksAlike(const std::optional<FrameCell>& shown, const FrameCell& wanted) {
  return shown && shown->glyph == wanted.glyph && shown->background == wanted.background &&
         shown->blink == wanted.blink && (IsBlank(wanted) || shown->foreground == wanted.foreground);
}

int Digits(int number) {
  int digits = 1;
  for (; number >= kDecimal; number /= kDecimal) ++digits;
  return digits;
}

// CSI n <final>, with n left out where it is 1.
int CountedBytes(int count) { return kControlBytes + (count == 1 ? 0 : Digits(count)); }

int GlyphBytes(char32_t glyph, const FloorModel& model) {
  if (model.cp437Glyphs) return 1;
  std::string utf8;
  console::AppendUtf8(utf8, glyph);
  return static_cast<int>(utf8.size());
}

// Without a known pen even a blank brings its own foreground, since there is none to keep.
Pen PenFor(const std::optional<Pen>& pen, const FrameCell& cell) {
  const int foreground = IsBlank(cell) && pen ? pen->foreground : cell.foreground;
  return Pen{foreground, cell.background, cell.blink};
}

int ColourChangeBytes(const std::optional<Pen>& pen, const Pen& to) {
  // Every attribute is set after a reset: CSI 0;37;40m is 3 + 1 + 2 * 3 = 10 bytes, and blink adds
  // ";5" for 12.
  if (!pen) return kControlBytes + 1 + 2 * (1 + kColourParameterBytes) + (to.blink ? 1 + kBlinkOnBytes : 0);
  int parameters = 0;
  int bytes = 0;
  const auto add = [&](bool changes, int length) {
    if (!changes) return;
    ++parameters;
    bytes += length;
  };
  add(pen->foreground != to.foreground, kColourParameterBytes);
  add(pen->background != to.background, kColourParameterBytes);
  add(pen->blink != to.blink, to.blink ? kBlinkOnBytes : kBlinkOffBytes);
  // The parameters share one sequence with a separator between each two: a new foreground and
  // blink off, CSI 31;25m, take 3 + 4 + 1 = 8 bytes.
  return parameters == 0 ? 0 : kControlBytes + bytes + parameters - 1;
}

const FrameCell& CellOf(const Frame& frame, int col, int row) {
  return frame.cells[static_cast<std::size_t>((row - 1) * frame.columns + (col - 1))];
}

// Along `row` from `fromCol` to `col` on the right: CUF or the cells between sent again.
int RightBytes(int fromCol, int col, int row, const Frame& frame, const FloorModel& model) {
  // With one-byte glyphs, 3 cells sent again cost 3 bytes against 4 for CUF, while 5 cells are
  // cheaper jumped.
  int gap = 0;
  for (int between = fromCol; between < col; ++between) gap += GlyphBytes(CellOf(frame, between, row).glyph, model);
  return std::min(CountedBytes(col - fromCol), gap);
}

// The cheapest of CUP, and line feeds or CUU/CUD with CR, CUF, CUB or the cells between
// sent again. Where line feeds may arrive as CR LF, down goes by CUD, or by CR and line
// feeds to column 1 and on from there.
int MoveBytes(Cursor from, int col, int row, const Frame& frame, const FloorModel& model) {
  if (from.col == col && from.row == row) return 0;
  // Row 12, column 40 costs 3 + 2 + 1 + 2 = 8 bytes; column 1 drops its parameter, and the top
  // left corner drops both.
  const int absolute = kControlBytes + (row == 1 && col == 1 ? 0 : Digits(row)) + (col == 1 ? 0 : 1 + Digits(col));
  // Relative moves need a known start, so only CUP is left.
  if (from.row == 0) return absolute;
  int vertical = 0;
  if (row > from.row)
    vertical =
        model.bareLineFeeds ? std::min(row - from.row, CountedBytes(row - from.row)) : CountedBytes(row - from.row);
  if (row < from.row) vertical = CountedBytes(from.row - row);
  int horizontal = 0;
  if (col != from.col) {
    // Going left from column 80 to 2, CR and CUF take 1 + 3 = 4 bytes, CUB by 78 takes 5.
    horizontal = std::min(1 + (col == 1 ? 0 : CountedBytes(col - 1)), CountedBytes(std::abs(col - from.col)));
    // PaintRow works left to right, so the cells between already show what the frame wants and
    // sending them again changes nothing.
    if (row == from.row && col > from.col)
      horizontal = std::min(horizontal, RightBytes(from.col, col, row, frame, model));
  }
  int best = std::min(absolute, vertical + horizontal);
  // From column 1 a line feed lands in the same place with or without an added CR, so it can be
  // counted on here.
  if (!model.bareLineFeeds && row > from.row)
    best = std::min(best, 1 + (row - from.row) + (col == 1 ? 0 : RightBytes(1, col, row, frame, model)));
  return best;
}

// The outcome of one way to paint a row, kept apart from the Terminal so that BestRow can drop it;
// `bytes` includes cursor moves and colour changes.
struct Painted {
  Row cells;
  std::optional<Pen> pen;
  Cursor cursor;
  std::size_t bytes = 0;
};

// The row's changed cells in reading order; blank runs erased where that is shorter and
// `erases`.
Painted PaintRow(Row cells, const Frame& frame, int row, std::optional<Pen> pen, Cursor cursor, bool erases,
                 const FloorModel& model) {
  Painted painted{std::move(cells), pen, cursor, 0};
  for (int col = 1; col <= frame.columns; ++col) {
    const FrameCell& wanted = CellOf(frame, col, row);
    if (LooksAlike(painted.cells[At(col)], wanted)) continue;
    const Pen to = PenFor(painted.pen, wanted);
    // Priced before the pen and cursor are updated below, as both costs start from the state
    // before this run.
    const std::size_t reach = static_cast<std::size_t>(MoveBytes(painted.cursor, col, row, frame, model) +
                                                       ColourChangeBytes(painted.pen, to));
    int end = col;
    const bool blankRun = erases && IsBlank(wanted) && !wanted.blink;
    const auto changes = [&](int at) { return !LooksAlike(painted.cells[At(at)], CellOf(frame, at, row)); };
    // A run ends at a cell that already looks right, as well as at another background or a
    // blinking blank. Foregrounds may differ, since an erase shows none.
    if (blankRun) {
      while (end < frame.columns && changes(end + 1) && IsBlank(CellOf(frame, end + 1, row)) &&
             CellOf(frame, end + 1, row).background == wanted.background && !CellOf(frame, end + 1, row).blink)
        ++end;
    } else if (model.repeats) {
      while (end < frame.columns && changes(end + 1) && CellOf(frame, end + 1, row) == wanted) ++end;
    }
    const int run = end - col + 1;
    const int glyph = GlyphBytes(wanted.glyph, model);
    int send = run * glyph;
    // 20 one-byte blanks inside a row cost 20 as glyphs, 5 by ECH and 6 by REP; reaching the last
    // column, they cost 3 by EL.
    if (blankRun) send = std::min(send, end == frame.columns ? kEraseToRowEndBytes : CountedBytes(run));
    if (model.repeats && run > 1) send = std::min(send, glyph + CountedBytes(run - 1));
    painted.bytes += reach + static_cast<std::size_t>(send);
    for (int done = col; done <= end; ++done) painted.cells[At(done)] = CellOf(frame, done, row);
    painted.pen = to;
    // After the last column the cursor stays there instead of moving to a column that does not
    // exist.
    painted.cursor = Cursor{std::min(end + 1, frame.columns), row};
    col = end;
  }
  return painted;
}

// Columns `fromCol` on moved `count` to the left or right; the opened cells not known.
Row Shifted(const Row& cells, int fromCol, int count, bool left) {
  // Reads from `cells` and writes to the copy, so no source is overwritten. From column 3 by 2 to
  // the left, column 3 takes column 5 and the last two become unknown; to the right, column 5
  // takes column 3, and 3 and 4 become unknown.
  Row shifted = cells;
  for (int col = fromCol; col <= static_cast<int>(cells.size()); ++col) {
    const int source = left ? col + count : col - count;
    const bool kept = source >= fromCol && source <= static_cast<int>(cells.size());
    shifted[At(col)] = kept ? cells[At(source)] : std::nullopt;
  }
  return shifted;
}

}  // namespace

FloorBytes Floors::Next(const Frame& frame) {
  return FloorBytes{Draw(rewriting_, frame, false), Draw(shiftingAndErasing_, frame, true)};
}

// With nothing known, the screen may be erased first in its commonest blank.
std::size_t Floors::Draw(Terminal& terminal, const Frame& frame, bool shiftsAndErases) const {
  // The first frame sets the size, so later frames of the run must have the same one.
  if (terminal.rows.empty())
    terminal.rows.assign(static_cast<std::size_t>(frame.rows), Row(static_cast<std::size_t>(frame.columns)));
  const bool nothingKnown = std::all_of(terminal.rows.begin(), terminal.rows.end(), [](const Row& row) {
    return std::none_of(row.begin(), row.end(), [](const auto& cell) { return cell.has_value(); });
  });
  if (!shiftsAndErases || !model_.erases || !nothingKnown) return DrawRows(terminal, frame, shiftsAndErases);
  struct Blanks {
    FrameCell first;
    int cells = 0;
  };
  std::map<int, Blanks> blanks;  // by background
  for (const FrameCell& cell : frame.cells) {
    if (!IsBlank(cell) || cell.blink) continue;
    Blanks& counted = blanks.try_emplace(cell.background, Blanks{cell, 0}).first->second;
    ++counted.cells;
  }
  // Copied before DrawRows changes `terminal`, so that both ways start from the same state.
  Terminal withErase = terminal;
  const std::size_t plainBytes = DrawRows(terminal, frame, shiftsAndErases);
  if (blanks.empty()) return plainBytes;
  // On a tie the lowest background index wins, the default -1 first.
  const FrameCell blank = std::max_element(blanks.begin(), blanks.end(), [](const auto& a, const auto& b) {
                            return a.second.cells < b.second.cells;
                          })->second.first;
  const Pen pen = PenFor(std::nullopt, blank);
  // The colours go out before the erase because it fills with them: with no pen known, 10 + 4 = 14
  // bytes.
  std::size_t bytes = static_cast<std::size_t>(ColourChangeBytes(withErase.pen, pen) + kEraseScreenBytes);
  for (Row& row : withErase.rows) std::fill(row.begin(), row.end(), blank);
  withErase.pen = pen;
  bytes += DrawRows(withErase, frame, shiftsAndErases);
  if (bytes >= plainBytes) return plainBytes;
  terminal = std::move(withErase);
  return bytes;
}

std::size_t Floors::DrawRows(Terminal& terminal, const Frame& frame, bool shiftsAndErases) const {
  std::size_t bytes = 0;
  for (int row = 1; row <= frame.rows; ++row) {
    if (shiftsAndErases) {
      BestRow(terminal, frame, row, bytes);
      continue;
    }
    Painted painted = PaintRow(terminal.rows[At(row)], frame, row, terminal.pen, terminal.cursor, false, model_);
    bytes += painted.bytes;
    terminal.rows[At(row)] = std::move(painted.cells);
    terminal.pen = painted.pen;
    terminal.cursor = painted.cursor;
  }
  return bytes;
}

// The row as it stands, or shifted by any count either way from its first changed column.
void Floors::BestRow(Terminal& terminal, const Frame& frame, int row, std::size_t& bytes) const {
  // A reference into `terminal`, which therefore must stay unchanged until the best row is chosen.
  const Row& shown = terminal.rows[At(row)];
  Painted best = PaintRow(shown, frame, row, terminal.pen, terminal.cursor, model_.erases, model_);
  int first = 1;
  while (first <= frame.columns && LooksAlike(shown[At(first)], CellOf(frame, first, row))) ++first;
  // At least one shown cell must survive the shift: with 80 columns and the first change at 70,
  // counts run from 1 to 10. An unchanged row has `first` at 81 and tries none.
  for (int count = 1; count < frame.columns + 1 - first; ++count) {
    for (const bool left : {true, false}) {
      const std::size_t shift =
          static_cast<std::size_t>(MoveBytes(terminal.cursor, first, row, frame, model_) + CountedBytes(count));
      // Painting can only add to this, so such a shift cannot win.
      if (shift >= best.bytes) continue;
      Painted painted = PaintRow(Shifted(shown, first, count, left), frame, row, terminal.pen, Cursor{first, row},
                                 model_.erases, model_);
      painted.bytes += shift;
      // On a tie the earlier candidate stays, the unshifted row before any shift.
      if (painted.bytes < best.bytes) best = std::move(painted);
    }
  }
  bytes += best.bytes;
  terminal.rows[At(row)] = std::move(best.cells);
  terminal.pen = best.pen;
  terminal.cursor = best.cursor;
}

}  // namespace bench
