#include "renderer.h"

#include <algorithm>
#include <map>
#include <vector>

#include "control_sequences.h"
#include "row_shifts.h"

namespace console::ansi {

namespace {

// Each shift tried is the row painted again; the one with the fewest least bytes finds
// the cheapest shift as well as more do on the pictures measured.
constexpr std::size_t kShiftsTried = 1;

std::size_t At(int oneBased) { return static_cast<std::size_t>(oneBased - 1); }

// The colours of the blank that looks like most cells of the page, to erase the screen
// in; empty when no cell is a blank an erase can make.
std::optional<Attribute> CommonestBlank(const std::array<WantedRow, kRows>& wanted) {
  struct Count {
    Attribute attribute = 0;
    int cells = 0;
  };
  std::map<Look, Count> counts;
  for (const WantedRow& row : wanted) {
    for (const Cell cell : row) {
      if (!IsBlank(cell) || BlinksIn(cell.attribute)) continue;
      Count& count = counts[LookOf(cell)];
      count.attribute = cell.attribute;
      ++count.cells;
    }
  }
  if (counts.empty()) return std::nullopt;
  return std::max_element(counts.begin(), counts.end(),
                          [](const auto& a, const auto& b) { return a.second.cells < b.second.cells; })
      ->second.attribute;
}

}  // namespace

Renderer::Renderer(const TerminalProfile& profile)
    : scheme_(profile.colours),
      encoding_(profile.encoding),
      lastColumn_(profile.lastColumn),
      repeats_(profile.repeatsGlyphs),
      lineFeeds_(profile.lineFeedsArriveBare),
      deleteKeepsLastGlyph_(profile.deleteKeepsLastGlyph),
      erases_(profile.erasesWithBackground),
      editsInRow_(profile.editsCharactersInRow),
      painter_(PainterFor(terminal_)) {}

void Renderer::Invalidate() {
  for (RowCells& row : front_) row.fill(std::nullopt);
  pen_.reset();
  place_ = Place{};
}

// A BBS client shows bold as the bright bit (ANSI.SYS, CTerm), so a cell drawn in one of
// the 16-colour schemes looks the same in another; 24-bit colour is no palette colour, so
// to or from it nothing is kept.
void Renderer::ChangeProfile(const TerminalProfile& profile) {
  const std::array<RowCells, kRows> shown = front_;
  const bool trueColourBefore = scheme_ == ColourScheme::TrueColour;
  const TerminalSize terminal = terminal_;
  *this = Renderer(profile);
  FitTerminal(terminal);
  if (trueColourBefore == (scheme_ == ColourScheme::TrueColour)) front_ = shown;
}

void Renderer::FitTerminal(TerminalSize size) {
  terminal_ = size;
  painter_ = PainterFor(size);
}

RowPainter Renderer::PainterFor(TerminalSize size) const {
  return RowPainter(scheme_, encoding_, lastColumn_, repeats_, lineFeeds_, deleteKeepsLastGlyph_,
                    erases_ && editsInRow_, erases_ && size.columns == kColumns);
}

// With nothing known of the screen, erasing all of it first where that comes out shorter.
std::string Renderer::Render(const ScreenImage& page, CursorPosition cursor) {
  WantedPage wanted{};
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kColumns; ++col) wanted[At(row)][At(col)] = ShownCell(CellAt(page, col, row));
  if (!erases_ || terminal_ != TerminalSize{kColumns, kRows} || !NothingKnown()) return Paint(wanted, cursor);
  Renderer erased = *this;
  std::string withErase = erased.EraseScreen(wanted);
  withErase += erased.Paint(wanted, cursor);
  std::string cellByCell = Paint(wanted, cursor);
  if (cellByCell.size() <= withErase.size()) return cellByCell;
  *this = std::move(erased);
  return withErase;
}

std::string Renderer::Paint(const WantedPage& wanted, CursorPosition cursor) {
  std::string out;
  for (int row = 1; row <= kRows; ++row) PaintRow(wanted[At(row)], row, out);
  const int cursorRow = std::clamp(cursor.row, 1, kRows);
  ShownRow shown = Shown(cursorRow);
  painter_.MoveTo(shown, wanted[At(cursorRow)], std::clamp(cursor.col, 1, kColumns), out);
  Keep(shown);
  return out;
}

std::string Renderer::EraseScreen(const WantedPage& wanted) {
  const std::optional<Attribute> blank = CommonestBlank(wanted);
  if (!blank) return {};
  ShownRow shown = Shown(1);
  std::string out;
  painter_.SetPen(shown, *blank, out);
  painter_.MoveTo(shown, wanted.front(), 1, out);
  out += sequences::kEraseToEndOfScreen;
  for (RowCells& row : front_) row.fill(Cell{' ', *blank});
  pen_ = blank;
  place_ = shown.place;
  return out;
}

bool Renderer::NothingKnown() const {
  return std::all_of(front_.begin(), front_.end(), [](const RowCells& row) {
    return std::none_of(row.begin(), row.end(), [](const std::optional<Cell>& cell) { return cell.has_value(); });
  });
}

// The row painted as it stands, and after each likely shift: the shortest wins. A way
// is painted only while its least bytes could still beat the shortest so far.
void Renderer::PaintRow(const WantedRow& wanted, int row, std::string& out) {
  const ShownRow shown = Shown(row);
  const RowLooks shownLooks = LooksOf(shown.cells);
  const RowLooks wantedLooks = LooksOf(wanted);
  if (shownLooks == wantedLooks) return;
  // Without a shift first among equals; its least bytes matter only beside shifts.
  std::vector<std::pair<std::optional<RowShift>, int>> ways{{std::nullopt, 0}};
  if (editsInRow_) {
    const ShiftSearch search = FindShifts(shownLooks, wantedLooks, wanted, encoding_, erases_, kShiftsTried);
    ways.front().second = search.unshiftedLeastBytes;
    for (const ShiftCandidate& candidate : search.shifts) ways.emplace_back(candidate.shift, candidate.leastBytes);
    std::stable_sort(ways.begin(), ways.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  }
  std::optional<ShownRow> best;
  std::string bestBytes;
  for (const auto& [shift, leastBytes] : ways) {
    if (best && bestBytes.size() <= static_cast<std::size_t>(leastBytes)) break;
    ShownRow painted = shown;
    std::string bytes;
    if (shift) painter_.Shift(painted, wanted, *shift, bytes);
    painter_.Paint(painted, wanted, bytes);
    if (best && bytes.size() >= bestBytes.size()) continue;
    best = painted;
    bestBytes = std::move(bytes);
  }
  out += bestBytes;
  Keep(*best);
}

ShownRow Renderer::Shown(int row) const { return ShownRow{row, front_[At(row)], pen_, place_}; }

void Renderer::Keep(const ShownRow& shown) {
  front_[At(shown.row)] = shown.cells;
  pen_ = shown.pen;
  place_ = shown.place;
}

}  // namespace console::ansi
