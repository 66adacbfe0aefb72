// The encoder of crunched screen pictures: from a screen's cells to a stream that
// the console's decoder draws back to exactly those cells over a cleared screen.
#pragma once

#include <cstdint>
#include <vector>

#include "screen.h"

namespace picture_tools {

// `cells` holds the rows to draw (a multiple of 80 cells, at most 25 rows);
// `cleared` is the cell ClearScreen leaves, which rows may end in without a code.
std::vector<std::uint8_t> EncodeCrunchedImage(const std::vector<console::Cell>& cells, console::Cell cleared);

}  // namespace picture_tools
