/*
 * Resizes a frame of colour numbers by weighted averages whose weights are worked out once for a
 * size. The constructor runs Taps for columns and for rows, listing for each output position the
 * picture pixels it covers and their shares of 256. Draw multiplies row shares by column shares to
 * mix a pixel, and Covering uses the same tables to turn a changed part of the frame into the
 * outputs to draw again. Both only read the tables, so another size takes another object.
 */
#include "picture_scale.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "vga_palette.h"

namespace console::vga {

namespace {

constexpr int kWhole = 256;  // an output pixel's weights add up to this, on each axis
constexpr int kWholeArea = kWhole * kWhole;

std::uint32_t Pack(const PixelFormat& format, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return format.opaque | red << format.redShift | green << format.greenShift | blue << format.blueShift;
}

}  // namespace

PictureScale::PictureScale(int width, int height)
    : columns_(Taps(kFrameWidth, std::max(1, width))), rows_(Taps(kFrameHeight, std::max(1, height))) {}

// Lengths in units of 1 / outputLength of an upscaled pixel: output i spans
// [i * upscaled, (i + 1) * upscaled), and picture pixel q, `multiple` upscaled pixels,
// spans [q * multiple * outputLength, (q + 1) * multiple * outputLength).
PictureScale::Axis PictureScale::Taps(int sourceLength, int outputLength) {
  // Rounded up, so the smooth step only ever shrinks: 1080 from 720 gives multiple 2, upscaled
  // 1440 and pixelSpan 2160. At 720 or below the multiple is 1.
  const long long multiple = (outputLength + sourceLength - 1) / sourceLength;
  const long long upscaled = sourceLength * multiple;
  const long long pixelSpan = multiple * outputLength;
  Axis axis;
  axis.firstOutput.assign(static_cast<std::size_t>(sourceLength), outputLength);
  for (int output = 0; output < outputLength; ++output) {
    axis.starts.push_back(static_cast<int>(axis.taps.size()));
    const long long from = output * upscaled;
    const long long to = from + upscaled;
    int given = 0;
    std::size_t largest = axis.taps.size();
    for (long long source = from / pixelSpan; source < sourceLength && source * pixelSpan < to; ++source) {
      const long long overlap = std::min(to, (source + 1) * pixelSpan) - std::max(from, source * pixelSpan);
      // The share to the nearest 1/256. At 1080 from 720, output 1 spans 1440 to 2880 and takes
      // 720 from each of pixels 0 and 1, so 128 each.
      const int weight = static_cast<int>((overlap * kWhole + upscaled / 2) / upscaled);
      if (weight == 0) continue;
      if (largest == axis.taps.size() || weight > axis.taps[largest].weight) largest = axis.taps.size();
      axis.taps.push_back({static_cast<int>(source), weight});
      given += weight;
      int& first = axis.firstOutput[static_cast<std::size_t>(source)];
      first = std::min(first, output);
    }
    // Going from 720 to 240, three shares of 85 make 255, so the first of them becomes 86. Left at
    // 255, flat colours would darken.
    axis.taps[largest].weight += kWhole - given;  // what rounding lost or gave
    axis.exact = axis.exact && axis.taps[largest].weight == kWhole;
  }
  // A closing entry, so that the last output's taps also end at starts[i + 1]; Width and Height
  // subtract it.
  axis.starts.push_back(static_cast<int>(axis.taps.size()));
  return axis;
}

int PictureScale::SingleSource(const Axis& axis, int output) {
  const int from = axis.starts[static_cast<std::size_t>(output)];
  const int to = axis.starts[static_cast<std::size_t>(output) + 1];
  return to - from == 1 ? axis.taps[static_cast<std::size_t>(from)].source : -1;
}

ScaledArea PictureScale::Covering(int left, int top, int right, int bottom) const {
  const auto first = [](const Axis& axis, int source) { return axis.firstOutput[static_cast<std::size_t>(source)]; };
  // The outputs from the first that a changed pixel shares in to the last: the one before
  // the first output of the pixel after the change, or the end.
  const auto last = [&](const Axis& axis, int end, int length) {
    if (end >= length) return static_cast<int>(axis.starts.size()) - 1;
    // Pixel `end` may share its first output with the changed pixel before it, hence the + 1. At
    // 1080 from 720, a change to pixel 0 gives outputs 0 and 1; one to pixel 1 gives 1 to 3, where
    // 3 is redrawn without need.
    return first(axis, end) + 1;
  };
  return {first(columns_, left), first(rows_, top), std::min(Width(), last(columns_, right, kFrameWidth)),
          std::min(Height(), last(rows_, bottom, kFrameHeight))};
}

void PictureScale::Draw(ConstFrameView frame, const ScaledArea& area, const PixelFormat& format, std::uint32_t* pixels,
                        std::ptrdiff_t pitch) const {
  std::array<std::uint32_t, kVgaPalette.size()> packed{};
  for (std::size_t colour = 0; colour < packed.size(); ++colour) {
    const Rgb rgb = kVgaPalette[colour];
    packed[colour] = Pack(format, rgb.red, rgb.green, rgb.blue);
  }
  for (int y = area.top; y < area.bottom; ++y) {
    std::uint32_t* row = pixels + y * pitch;
    const auto rowFrom = rows_.taps.begin() + rows_.starts[static_cast<std::size_t>(y)];
    const auto rowTo = rows_.taps.begin() + rows_.starts[static_cast<std::size_t>(y) + 1];
    // A row that shows one picture row, as the one above it did, is that row again.
    if (y > area.top && rowTo - rowFrom == 1 && SingleSource(rows_, y - 1) == rowFrom->source) {
      // The source must be a row this call has drawn, hence y > area.top: above the area the
      // output may still show an older frame.
      std::memcpy(row + area.left, row - pitch + area.left,
                  static_cast<std::size_t>(area.right - area.left) * sizeof(std::uint32_t));
      continue;
    }
    for (int x = area.left; x < area.right; ++x) {
      const auto columnFrom = columns_.taps.begin() + columns_.starts[static_cast<std::size_t>(x)];
      const auto columnTo = columns_.taps.begin() + columns_.starts[static_cast<std::size_t>(x) + 1];
      if (rowTo - rowFrom == 1 && columnTo - columnFrom == 1) {
        row[x] = packed[frame[static_cast<std::size_t>(rowFrom->source * kFrameWidth + columnFrom->source)]];
        continue;
      }
      // Channels are summed apart, since packed colours would carry into each other. With weights
      // adding up to 65536, a channel of 255 reaches 16,711,680, well within 32 bits.
      std::uint32_t red = 0;
      std::uint32_t green = 0;
      std::uint32_t blue = 0;
      for (auto down = rowFrom; down != rowTo; ++down) {
        const std::uint8_t* line = &frame[static_cast<std::size_t>(down->source * kFrameWidth)];
        for (auto across = columnFrom; across != columnTo; ++across) {
          const Rgb rgb = kVgaPalette[line[across->source]];
          const auto weight = static_cast<std::uint32_t>(down->weight * across->weight);
          red += rgb.red * weight;
          green += rgb.green * weight;
          blue += rgb.blue * weight;
        }
      }
      // Half is added to round to nearest: 0 and 255 in equal parts sum to 8,355,840 and give 128,
      // not 127.
      constexpr std::uint32_t kHalf = kWholeArea / 2;
      row[x] = Pack(format, (red + kHalf) / kWholeArea, (green + kHalf) / kWholeArea, (blue + kHalf) / kWholeArea);
    }
  }
}

}  // namespace console::vga
