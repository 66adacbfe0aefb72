// The window's icon: the desktop entries' icon (desktop/vexolan.svg), drawn from its
// rectangles, for window managers and task bars that take the window's own.
#pragma once

#include <SDL.h>

namespace console::window {

constexpr int kIconSize = 64;

// A kIconSize square of 32-bit ARGB, transparent around the icon; the caller frees it.
// Null when SDL has no memory for it.
SDL_Surface* MakeWindowIcon();

}  // namespace console::window
