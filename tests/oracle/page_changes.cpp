#include "page_changes.h"

#include <algorithm>
#include <array>
#include <utility>

namespace oracle {

namespace {

using console::Attribute;
using console::Cell;
using console::kColumns;
using console::kRows;
using console::ScreenImage;

constexpr int kColourCount = 16;
constexpr int kBackgroundCount = 8;
constexpr unsigned kBlinkOneIn = 6;
constexpr int kLongestRun = 24;
constexpr int kMostScatteredCells = 12;
constexpr int kMostRunsOnBlankPage = 30;
constexpr int kCursorMargin = 2;  // how far off the page a cursor may be asked for
// Blanks the PC shows alike: the null, the space and the non-breaking space.
constexpr std::array<std::uint8_t, 3> kBlanks = {0, ' ', 255};
// Letters, symbols, the block and shade characters, blanks: few enough that cells repeat.
constexpr std::array<std::uint8_t, 12> kCharacters = {'A', 'b', '7', 1, 16, 17, 176, 178, 219, 249, ' ', 0};

enum class Change { Cells, RowsShifted, BlankRun, NewPage };
// Shifted rows most often, a whole new page least.
constexpr std::array<Change, 8> kChanges = {Change::Cells,       Change::Cells,       Change::RowsShifted,
                                            Change::RowsShifted, Change::RowsShifted, Change::BlankRun,
                                            Change::BlankRun,    Change::NewPage};

}  // namespace

PageChanges::PageChanges(Choose choose) : choose_(std::move(choose)) {}

int PageChanges::Between(int low, int high) {
  return low + static_cast<int>(choose_(static_cast<unsigned>(high - low + 1)));
}

bool PageChanges::OneIn(unsigned count) { return choose_(count) == 0; }

Attribute PageChanges::RandomAttribute() {
  const int foreground = Between(0, kColourCount - 1);
  const int background = Between(0, kBackgroundCount - 1);
  return console::MakeAttribute(foreground, background, OneIn(kBlinkOneIn));
}

Cell PageChanges::RandomCell(Attribute attribute) { return Cell{kCharacters[choose_(kCharacters.size())], attribute}; }

// Row 1 and row 25 more often than the others.
int PageChanges::RandomRow() {
  switch (choose_(4)) {
    case 0: return 1;
    case 1: return kRows;
    default: return Between(1, kRows);
  }
}

// Runs of one cell repeated or of mixed cells in one colour, as pictures have them.
void PageChanges::FillRandomRuns(ScreenImage& page, int row, int fromCol, int toCol) {
  int col = fromCol;
  while (col <= toCol) {
    const int end = std::min(toCol, col + Between(0, kLongestRun - 1));
    const Attribute attribute = RandomAttribute();
    const bool repeated = OneIn(2);
    const Cell first = RandomCell(attribute);
    for (; col <= end; ++col) console::PutCell(page, col, row, repeated ? first : RandomCell(attribute));
  }
}

// Full of runs, or blank in one colour with runs here and there.
ScreenImage PageChanges::RandomPage() {
  ScreenImage page{};
  if (OneIn(2)) {
    for (int row = 1; row <= kRows; ++row) FillRandomRuns(page, row, 1, kColumns);
    return page;
  }
  const Cell blank{kBlanks[choose_(kBlanks.size())], RandomAttribute()};
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kColumns; ++col) console::PutCell(page, col, row, blank);
  for (int runs = Between(0, kMostRunsOnBlankPage); runs > 0; --runs) {
    const int col = Between(1, kColumns);
    FillRandomRuns(page, RandomRow(), col, Between(col, kColumns));
  }
  return page;
}

console::CursorPosition PageChanges::RandomCursor() {
  return console::CursorPosition{Between(1 - kCursorMargin, kColumns + kCursorMargin),
                                 Between(1 - kCursorMargin, kRows + kCursorMargin)};
}

void PageChanges::ChangeCells(ScreenImage& page) {
  for (int count = Between(1, kMostScatteredCells); count > 0; --count)
    console::PutCell(page, Between(1, kColumns), RandomRow(), RandomCell(RandomAttribute()));
}

void PageChanges::ShiftRow(ScreenImage& page, int row, int shift, int fromCol) {
  const ScreenImage before = page;
  for (int col = fromCol; col <= kColumns; ++col) {
    const int source = col - shift;
    if (source >= fromCol && source <= kColumns) console::PutCell(page, col, row, console::CellAt(before, source, row));
  }
  if (shift > 0)
    FillRandomRuns(page, row, fromCol, std::min(kColumns, fromCol + shift - 1));
  else
    FillRandomRuns(page, row, std::max(fromCol, kColumns + shift + 1), kColumns);
}

// By one column, by the whole row but one, or anything between; from column 1 or from
// anywhere; one row or every row; sometimes with one more cell of a row changed.
void PageChanges::ShiftRows(ScreenImage& page) {
  const int magnitude = choose_(3) == 0 ? (OneIn(2) ? 1 : kColumns - 1) : Between(1, kColumns - 1);
  const int shift = OneIn(2) ? magnitude : -magnitude;
  const bool everyRow = OneIn(2);
  const int fromCol = OneIn(2) ? 1 : Between(1, kColumns - magnitude);
  const int firstRow = everyRow ? 1 : RandomRow();
  const int lastRow = everyRow ? kRows : firstRow;
  for (int row = firstRow; row <= lastRow; ++row) {
    ShiftRow(page, row, shift, fromCol);
    if (OneIn(3)) console::PutCell(page, Between(1, kColumns), row, RandomCell(RandomAttribute()));
  }
}

// Blanks of one attribute, any colour and blink included, to the end of the row at times.
void PageChanges::BlankRun(ScreenImage& page) {
  const int row = RandomRow();
  const int fromCol = Between(1, kColumns);
  const int toCol = OneIn(2) ? kColumns : Between(fromCol, kColumns);
  const Attribute attribute = RandomAttribute();
  for (int col = fromCol; col <= toCol; ++col)
    console::PutCell(page, col, row, Cell{kBlanks[choose_(kBlanks.size())], attribute});
}

ScreenImage PageChanges::Changed(const ScreenImage& page) {
  ScreenImage next = page;
  switch (kChanges[choose_(kChanges.size())]) {
    case Change::Cells: ChangeCells(next); break;
    case Change::RowsShifted: ShiftRows(next); break;
    case Change::BlankRun: BlankRun(next); break;
    case Change::NewPage: next = RandomPage(); break;
  }
  return next;
}

}  // namespace oracle
