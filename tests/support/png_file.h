// PNG files for the tests that look at pixels: read one as RGB, write one from RGB.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // three bytes a pixel, row by row

  const std::uint8_t* PixelAt(int x, int y) const { return &rgb[static_cast<std::size_t>((y * width + x) * 3)]; }
};

std::optional<RgbPicture> ReadPng(const std::string& path);
bool WritePng(const std::string& path, const RgbPicture& picture);

}  // namespace testing_support
