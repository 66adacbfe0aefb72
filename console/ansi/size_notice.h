// What a terminal smaller than the 80 x 25 page shows instead of it.
#pragma once

#include <string>

namespace console::ansi {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

bool HoldsPage(TerminalSize size);

// Clears the terminal and shows, centred, the size it has and the size needed, and
// how to get there: a larger window, or xterm's resize once the program is left.
std::string SizeNotice(TerminalSize size);
// The lowest row the notice writes on.
int SizeNoticeLastRow(TerminalSize size);

}  // namespace console::ansi
