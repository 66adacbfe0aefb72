// Random pages, and random changes to a page of the kinds a renderer has to get right:
// scattered cells, rows moved sideways (at either edge, row 25 too, sometimes with a
// cell changed as well), blank runs in every colour, whole new pages. Every choice is
// asked of `Choose`, so a seeded generator and a fuzzer's input drive the same changes.
#pragma once

#include <functional>

#include "console_host.h"
#include "screen.h"

namespace oracle {

// A number below `count` (count > 0).
using Choose = std::function<unsigned(unsigned count)>;

class PageChanges {
 public:
  explicit PageChanges(Choose choose);

  console::ScreenImage RandomPage();
  console::ScreenImage Changed(const console::ScreenImage& page);
  // Off the page at times: the renderer keeps the cursor on it.
  console::CursorPosition RandomCursor();
  // Columns `fromCol` to 80 of `row` moved by `shift` (right when positive); the columns
  // opened get new cells.
  void ShiftRow(console::ScreenImage& page, int row, int shift, int fromCol);

 private:
  int Between(int low, int high);  // low to high, both included
  bool OneIn(unsigned count);
  console::Attribute RandomAttribute();
  console::Cell RandomCell(console::Attribute attribute);
  int RandomRow();
  void FillRandomRuns(console::ScreenImage& page, int row, int fromCol, int toCol);
  void ChangeCells(console::ScreenImage& page);
  void ShiftRows(console::ScreenImage& page);
  void BlankRun(console::ScreenImage& page);

  Choose choose_;
};

}  // namespace oracle
