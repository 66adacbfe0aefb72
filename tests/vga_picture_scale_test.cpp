// The picture at any size: whole multiples pixel for pixel, every other size even, each
// pixel the mean of the picture over its area, held against an oracle that works it out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "colours.h"
#include "cursor_shape.h"
#include "picture_scale.h"
#include "rasteriser.h"
#include "vga_palette.h"

namespace {

using console::vga::kFrameHeight;
using console::vga::kFrameWidth;

constexpr console::vga::PixelFormat kRgb{16, 8, 0, 0xFF000000u};

// A page of one character in light grey on black, drawn by the rasteriser.
std::vector<std::uint8_t> PageOf(std::uint8_t character) {
  console::ScreenImage page{};
  for (int row = 1; row <= console::kRows; ++row)
    for (int col = 1; col <= console::kColumns; ++col)
      console::PutCell(page, col, row, {character, console::kLightGreyOnBlack});
  std::vector<std::uint8_t> frame(console::vga::kFramePixels);
  console::vga::Rasterise({page, {1, 1}, console::kHiddenShape, {false, true}},
                          console::vga::FrameView(frame.data(), frame.size()));
  return frame;
}

std::vector<std::uint32_t> Scaled(const std::vector<std::uint8_t>& frame, int width, int height) {
  const console::vga::PictureScale scale(width, height);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width * height));
  scale.Draw(console::vga::ConstFrameView(frame.data(), frame.size()), {0, 0, width, height}, kRgb, out.data(), width);
  return out;
}

// The oracle: each output pixel the exact mean of the picture over the area it covers,
// worked out on the 720 x 400 picture itself, for the green channel.
struct Share {
  int source;
  double share;
};

std::vector<Share> Shares(int sourceLength, int outputLength, int output) {
  std::vector<Share> shares;
  const double from = static_cast<double>(output) * sourceLength / outputLength;
  const double to = static_cast<double>(output + 1) * sourceLength / outputLength;
  for (int source = static_cast<int>(from); source < sourceLength && source < to; ++source)
    shares.push_back({source, (std::min<double>(source + 1, to) - std::max<double>(source, from)) / (to - from)});
  return shares;
}

// The largest difference, in levels of 255, between the scaled green channel and the oracle's.
double LargestDifference(const std::vector<std::uint8_t>& frame, const std::vector<std::uint32_t>& out, int width,
                         int height) {
  std::vector<std::vector<Share>> across;
  for (int x = 0; x < width; ++x) across.push_back(Shares(kFrameWidth, width, x));
  double largest = 0;
  for (int y = 0; y < height; ++y) {
    const std::vector<Share> down = Shares(kFrameHeight, height, y);
    for (int x = 0; x < width; ++x) {
      double ideal = 0;
      for (const Share& row : down)
        for (const Share& column : across[static_cast<std::size_t>(x)])
          ideal +=
              row.share * column.share *
              console::kVgaPalette[frame[static_cast<std::size_t>(row.source * kFrameWidth + column.source)]].green;
      const double shown = (out[static_cast<std::size_t>(y * width + x)] >> 8) & 0xFF;
      largest = std::max(largest, std::abs(shown - ideal));
    }
  }
  return largest;
}

TEST(VgaPictureScale, WholeMultiplesArePixelForPixel) {
  const std::vector<std::uint8_t> frame = PageOf(177);
  for (const int multiple : {1, 2, 3}) {
    const int width = kFrameWidth * multiple;
    const std::vector<std::uint32_t> out = Scaled(frame, width, kFrameHeight * multiple);
    EXPECT_TRUE(console::vga::PictureScale(width, kFrameHeight * multiple).Exact());
    bool same = true;
    for (int y = 0; y < kFrameHeight * multiple && same; ++y)
      for (int x = 0; x < width && same; ++x) {
        const console::Rgb rgb =
            console::kVgaPalette[frame[static_cast<std::size_t>(y / multiple * kFrameWidth + x / multiple)]];
        const std::uint32_t expected =
            0xFF000000u | std::uint32_t{rgb.red} << 16 | std::uint32_t{rgb.green} << 8 | rgb.blue;
        same = out[static_cast<std::size_t>(y * width + x)] == expected;
      }
    EXPECT_TRUE(same) << "at " << multiple << " times";
  }
}

struct SizeCase {
  int width, height;
  const char* what;
};

const SizeCase kSizes[] = {
    {1066, 800, "4:3 at twice the height"},   {1133, 850, "4:3 in a window of 1500 x 850"},
    {1440, 1080, "4:3 on a full HD screen"},  {1000, 556, "1.39 times"},
    {360, 200, "half size, a phone's width"}, {1170, 650, "1.625 times, a phone at three device pixels each"},
};

// Nearest-pixel scaling at these sizes gives columns of one or two pixels and beat stripes
// in the shaded blocks, pixels a whole colour off; here every pixel is within one level of
// the picture's exact mean over its area.
TEST(VgaPictureScale, AShadedBlockIsEvenAtEverySize) {
  for (const std::uint8_t shade : {std::uint8_t{176}, std::uint8_t{177}, std::uint8_t{178}}) {
    const std::vector<std::uint8_t> frame = PageOf(shade);
    for (const SizeCase& size : kSizes) {
      const double difference =
          LargestDifference(frame, Scaled(frame, size.width, size.height), size.width, size.height);
      EXPECT_LE(difference, 1.0) << "character " << int{shade} << ", " << size.what;
    }
  }
}

// The window draws only what a change covers: a changed cell drawn over the last picture
// gives the picture drawn whole, at every size.
TEST(VgaPictureScale, ACellDrawnOverTheLastPictureGivesTheWholeNewOne) {
  const std::vector<std::uint8_t> before = PageOf(177);
  for (const SizeCase& size : kSizes) {
    for (const auto& [col, row] : {std::pair{0, 0}, std::pair{40, 12}, std::pair{79, 24}}) {
      std::vector<std::uint8_t> after = before;
      const int left = col * console::vga::kCellWidth;
      const int top = row * console::vga::kCellHeight;
      for (int y = top; y < top + console::vga::kCellHeight; ++y)
        for (int x = left; x < left + console::vga::kCellWidth; ++x)
          after[static_cast<std::size_t>(y * kFrameWidth + x)] = console::kWhite;
      const console::vga::PictureScale scale(size.width, size.height);
      std::vector<std::uint32_t> out = Scaled(before, size.width, size.height);
      const console::vga::ScaledArea area =
          scale.Covering(left, top, left + console::vga::kCellWidth, top + console::vga::kCellHeight);
      scale.Draw(console::vga::ConstFrameView(after.data(), after.size()), area, kRgb, out.data(), size.width);
      EXPECT_EQ(out, Scaled(after, size.width, size.height)) << size.what << ", cell " << col << ", " << row;
    }
  }
}

}  // namespace
