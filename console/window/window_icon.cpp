/*
 * Paints a table of rounded rectangles onto a transparent surface, in table order, so a later
 * shape covers an earlier one where they overlap. Corners are tested in whole numbers, and a pixel
 * is either painted fully opaque or left alone.
 */
#include "window_icon.h"

#include <cstdint>

namespace console::window {

namespace {

struct Shape {
  int x, y, width, height, radius;
  std::uint32_t rgb;
};

constexpr Shape kShapes[] = {
#include "generated/window_icon_shapes.inc"
};

constexpr std::uint32_t kOpaque = 0xFF000000u;

// How far a pixel's centre lies outside the span from `low` to `high`, in half pixels.
int HalvesBeyond(int pixel, int low, int high) {
  const int centre = pixel * 2 + 1;
  if (centre < low * 2) return low * 2 - centre;
  return centre > high * 2 ? centre - high * 2 : 0;
}

// Outside a rounded corner's quarter circle.
bool CutOffCorner(const Shape& shape, int x, int y) {
  // The spans run between the centres of the corner circles. For a shape at 0, 0 with radius 4,
  // pixel (0, 0) gives 7 and 7, and 98 > 64 cuts it off; pixel (1, 1) gives 5 and 5, and 50 keeps
  // it.
  const int across = HalvesBeyond(x, shape.x + shape.radius, shape.x + shape.width - shape.radius);
  const int down = HalvesBeyond(y, shape.y + shape.radius, shape.y + shape.height - shape.radius);
  return across * across + down * down > shape.radius * shape.radius * 4;
}

void Paint(SDL_Surface* icon, const Shape& shape) {
  for (int y = shape.y; y < shape.y + shape.height; ++y) {
    // The pitch counts bytes, so the row is found through a byte pointer.
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(icon->pixels) + y * icon->pitch);
    for (int x = shape.x; x < shape.x + shape.width; ++x)
      if (!CutOffCorner(shape, x, y)) row[x] = kOpaque | shape.rgb;
  }
}

}  // namespace

SDL_Surface* MakeWindowIcon() {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, kIconSize, kIconSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return nullptr;
  SDL_FillRect(icon, nullptr, 0);
  for (const Shape& shape : kShapes) Paint(icon, shape);
  return icon;
}

}  // namespace console::window
