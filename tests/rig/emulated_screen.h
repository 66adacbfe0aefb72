// libvterm on its own, without a program or a pseudo-terminal: bytes go in, the screen
// comes out as the rig describes it. For tests that check what a piece of the terminal
// host writes by showing it to a real emulator.
#pragma once

#include <vterm.h>

#include <string_view>

#include "terminal_rig.h"

namespace rig {

// A libvterm cell as the rig describes cells.
ScreenCell ScreenCellOf(const VTermScreenCell& cell);

class EmulatedScreen {
 public:
  explicit EmulatedScreen(TerminalSize size);
  ~EmulatedScreen();
  EmulatedScreen(const EmulatedScreen&) = delete;
  EmulatedScreen& operator=(const EmulatedScreen&) = delete;

  void Feed(std::string_view bytes);
  ScreenCell Cell(int col, int row) const;  // 1-based
  CursorState Cursor() const;               // the position; visibility is not followed

 private:
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

}  // namespace rig
