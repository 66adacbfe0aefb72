// The 720 x 400 picture at any size, as a monitor showed it: even, with no beat. Each axis
// is scaled by nearest pixel to the whole multiple just above the size wanted, then
// smoothly down to it, every output pixel the mean of the area it covers. A whole multiple
// is thus exactly the nearest-pixel picture. Pure: both pixel hosts draw through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "text_mode.h"

namespace console::vga {

using ConstFrameView = std::span<const std::uint8_t, kFramePixels>;

// Where each channel goes in an output pixel's 32 bits, and the bits that make it opaque.
struct PixelFormat {
  int redShift, greenShift, blueShift;
  std::uint32_t opaque;
};

// Output pixels, right and bottom excluded.
struct ScaledArea {
  int left, top, right, bottom;
  friend bool operator==(const ScaledArea&, const ScaledArea&) = default;
};

class PictureScale {
 public:
  // For an output of that many pixels, each at least 1.
  PictureScale(int width, int height);

  int Width() const { return static_cast<int>(columns_.starts.size()) - 1; }
  int Height() const { return static_cast<int>(rows_.starts.size()) - 1; }
  // Each output pixel one picture pixel's colour: a whole multiple across and down.
  bool Exact() const { return columns_.exact && rows_.exact; }

  // The output pixels a change of the frame within that area of it shows in.
  ScaledArea Covering(int left, int top, int right, int bottom) const;

  // Draws an area of the output from a frame of PC colour numbers into `pixels`, whose
  // rows are `pitch` pixels apart and whose first pixel is the output's top left.
  void Draw(ConstFrameView frame, const ScaledArea& area, const PixelFormat& format, std::uint32_t* pixels,
            std::ptrdiff_t pitch) const;

 private:
  // One picture pixel's share of an output pixel, out of kWhole.
  struct Tap {
    int source;
    int weight;
  };
  // One axis: the taps of each output pixel, output i's from taps[starts[i]] to
  // taps[starts[i + 1]]; for each picture pixel, the first output pixel it shares in.
  struct Axis {
    std::vector<Tap> taps;
    std::vector<int> starts;
    std::vector<int> firstOutput;
    bool exact = true;
  };
  static Axis Taps(int sourceLength, int outputLength);
  // The one picture pixel an output pixel shows, or -1 for one it blends.
  static int SingleSource(const Axis& axis, int output);

  Axis columns_;
  Axis rows_;
};

}  // namespace console::vga
