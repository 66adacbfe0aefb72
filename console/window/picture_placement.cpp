/*
 * Works out the picture's rectangle in whole pixels, choosing a size first and then halving the
 * space left over to centre it.
 */
#include "picture_placement.h"

#include <algorithm>

#include "text_mode.h"

namespace console::window {

namespace {

constexpr int kAspectWidth = 4;
constexpr int kAspectHeight = 3;

Placement Centred(int outputWidth, int outputHeight, int width, int height) {
  return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

Placement Fitted(int outputWidth, int outputHeight, int aspectWidth, int aspectHeight) {
  // The tighter side decides: at 4:3, 1920 x 1080 gives width min(1920, 1440) = 1440 and height
  // 1080, centred at x 240.
  const int width = std::min(outputWidth, outputHeight * aspectWidth / aspectHeight);
  return Centred(outputWidth, outputHeight, width, width * aspectHeight / aspectWidth);
}

}  // namespace

int StartMultiple(int spaceWidth, int spaceHeight) {
  return std::max(1, std::min(spaceWidth / vga::kFrameWidth, spaceHeight / vga::kFrameHeight));
}

Placement PlacePicture(int outputWidth, int outputHeight, Scaling scaling) {
  if (scaling == Scaling::FourByThree) return Fitted(outputWidth, outputHeight, kAspectWidth, kAspectHeight);
  const int multiple = std::min(outputWidth / vga::kFrameWidth, outputHeight / vga::kFrameHeight);
  // Not even one multiple fits, so the picture shrinks in its own 720:400 shape.
  if (multiple < 1) return Fitted(outputWidth, outputHeight, vga::kFrameWidth, vga::kFrameHeight);
  return Centred(outputWidth, outputHeight, multiple * vga::kFrameWidth, multiple * vga::kFrameHeight);
}

}  // namespace console::window
