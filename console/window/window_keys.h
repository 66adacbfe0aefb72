// SDL's keyboard events to what the program gets. Keys whose PC code follows their
// place come from the key events by scancode (see key_positions.h); typed characters
// come from SDL's text input in the user's layout, as CP437. The text that SDL sends
// after a key already taken by its place (Alt-S brings an "s") is dropped.
#pragma once

#include <SDL.h>

#include <vector>

#include "console_host.h"

namespace console::window {

// Keys of the window itself, which the program never sees.
enum class WindowCommand { None, FullScreen, Scaling };

struct KeyOutcome {
  std::vector<PcKey> keys;
  bool breakRequest = false;
  WindowCommand command = WindowCommand::None;
};

class WindowKeys {
 public:
  // Alt-Enter switches full screen, Ctrl-Alt-Enter the 4:3 picture.
  KeyOutcome OnKeyDown(const SDL_KeyboardEvent& event);
  KeyOutcome OnText(const SDL_TextInputEvent& event);

 private:
  bool dropText_ = false;
};

}  // namespace console::window
