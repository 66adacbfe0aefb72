// Standard output written at the cursor as DOS wrote it on the screen: where the text
// lands, where the cursor ends, and the scroll at the foot of the page.
#include <gtest/gtest.h>

#include <string>

#include "colours.h"
#include "teletype.h"

namespace {

using console::Cell;
using console::CellAt;
using console::CursorPosition;
using console::kLightGreyOnBlack;
using console::ScreenImage;

constexpr console::Attribute kFormColour = console::MakeAttribute(console::kYellow, console::kBlue);
// The ending CR and LF leave no mark on the page. They take the cursor to column 1 of the next
// row, so kReportLength counts only the 31 characters before them.
constexpr char kReport[] = "Runtime error 005 at 0001:0042.\r\n";
constexpr int kReportLength = 31;

// A page of 'x' in the form's colours, each row's first cell its row's letter.
ScreenImage FilledPage() {
  ScreenImage page{};
  // Rows 1 to 25 get the letters 'a' to 'y', so the character at (1, 1) tells how many rows have
  // scrolled away.
  for (int row = 1; row <= console::kRows; ++row)
    for (int col = 1; col <= console::kColumns; ++col)
      console::PutCell(page, col, row, Cell{static_cast<std::uint8_t>(col == 1 ? 'a' + row - 1 : 'x'), kFormColour});
  return page;
}

std::string TextAt(const ScreenImage& page, int col, int row, int length) {
  std::string text;
  for (int at = col; at < col + length; ++at) text += static_cast<char>(CellAt(page, at, row).character);
  return text;
}

struct ReportCase {
  const char* where;
  CursorPosition cursor;
  CursorPosition reportAt;  // the report's first character
  CursorPosition after;
  bool scrolled;
};

const ReportCase kCases[] = {
    {"below the form, at the start of a row", {1, 21}, {1, 21}, {1, 22}, false},
    {"in the middle of a row", {40, 12}, {40, 12}, {1, 13}, false},
    {"on the last row: the page scrolls", {1, 25}, {1, 24}, {1, 25}, true},
    {"off the screen below: from the last row", {1, 26}, {1, 24}, {1, 25}, true},
};

TEST(VgaTeletype, TheReportShowsAtTheCursorInLightGreyAndTheCursorGoesToTheNextRow) {
  for (const ReportCase& c : kCases) {
    SCOPED_TRACE(c.where);
    ScreenImage page = FilledPage();
    CursorPosition cursor = c.cursor;
    console::vga::WriteAtCursor(page, cursor, kReport);
    EXPECT_EQ(TextAt(page, c.reportAt.col, c.reportAt.row, kReportLength), "Runtime error 005 at 0001:0042.");
    // Exactly the report's 31 cells change colour: from column 40 that is columns 40 to 70, and
    // column 71 must still be the form's 'x'.
    for (int col = c.reportAt.col; col < c.reportAt.col + kReportLength; ++col)
      EXPECT_EQ(CellAt(page, col, c.reportAt.row).attribute, kLightGreyOnBlack);
    EXPECT_EQ(CellAt(page, c.reportAt.col + kReportLength, c.reportAt.row), (Cell{'x', kFormColour}))
        << "the rest of the row is the program's";
    EXPECT_EQ(cursor, c.after);
    // One scroll brings row 2's 'b' to the top. A second one would bring 'c', so this also holds
    // the cursor that starts on row 26 to a single scroll.
    EXPECT_EQ(CellAt(page, 1, 1).character, c.scrolled ? 'b' : 'a');
    if (c.scrolled) {
      EXPECT_EQ(TextAt(page, 1, 25, console::kColumns), std::string(console::kColumns, ' '));
    }
  }
}

TEST(VgaTeletype, TextPastTheLastColumnGoesOnInTheNextRow) {
  ScreenImage page = FilledPage();
  // Two columns are left in row 3: 'a' and 'b' take 79 and 80, and 'c' replaces row 4's own letter
  // 'd'. The 'x' beside it stays, and the cursor rests on it.
  CursorPosition cursor{79, 3};
  console::vga::WriteAtCursor(page, cursor, "abc");
  EXPECT_EQ(TextAt(page, 79, 3, 2), "ab");
  EXPECT_EQ(TextAt(page, 1, 4, 2), "cx");
  EXPECT_EQ(cursor, (CursorPosition{2, 4}));
}

}  // namespace
