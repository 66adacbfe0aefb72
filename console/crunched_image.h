// Compressed screen pictures: a stream of one-byte codes decoded straight into a screen.
#pragma once

#include <cstdint>

#include "screen.h"

namespace console {

struct CrunchedImage {
  const std::uint8_t* bytes = nullptr;
  std::uint16_t length = 0;
};

// Decodes `length` bytes of `image` into `destination` from its top-left cell.
void DrawCrunchedImage(const std::uint8_t* image, ScreenImage& destination, std::uint16_t length);

}  // namespace console
