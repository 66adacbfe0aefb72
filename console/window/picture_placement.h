// Where the 720 x 400 picture goes in a window or on a full screen, drawn there by
// vga::PictureScale: whole multiples pixel for pixel, other sizes smoothly.
#pragma once

namespace console::window {

enum class Scaling {
  WholeMultiple,  // the largest whole multiple that fits, square pixels
  FourByThree,    // the largest 4:3 picture that fits, as the mode filled a 4:3 monitor
};

struct Placement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Placement&, const Placement&) = default;
};

// The picture's rectangle in an output of that many pixels, centred on black. An output
// smaller than the picture still shows all of it, squeezed.
Placement PlacePicture(int outputWidth, int outputHeight, Scaling scaling);

// The whole multiple of 720 x 400 a window starts at: the largest that fits the space.
int StartMultiple(int spaceWidth, int spaceHeight);

}  // namespace console::window
