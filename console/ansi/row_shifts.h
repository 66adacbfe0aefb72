// Whether a row of the page is the row the terminal shows moved sideways: the shifts
// (characters deleted or inserted from the first column that differs) that leave the
// fewest bytes to write, each with the least number of bytes painting the row after it
// can take, and the same for painting it without a shift. Those least bytes let the
// renderer paint only the ways that can still win.
#pragma once

#include <cstddef>
#include <vector>

#include "row_painter.h"

namespace console::ansi {

struct ShiftCandidate {
  RowShift shift;
  int leastBytes = 0;
};

struct ShiftSearch {
  int unshiftedLeastBytes = 0;
  std::vector<ShiftCandidate> shifts;  // best first, each fewer least bytes than unshifted
};

// At most `most` shifts, for the row whose cells look `shown` on the terminal and
// `wantedLooks` on the page, its glyphs sent in `encoding`. `blanksErase`: a blank run
// can go out as an erase, so blanks count as nothing.
ShiftSearch FindShifts(const RowLooks& shown, const RowLooks& wantedLooks, const WantedRow& wanted,
                       GlyphEncoding encoding, bool blanksErase, std::size_t most);

}  // namespace console::ansi
