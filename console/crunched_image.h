// Compressed screen pictures: a stream of one-byte codes decoded straight into a screen.
#pragma once

#include <cstdint>

#include "screen.h"

namespace console {

// The stream's codes: 0 to 15 set the foreground, 16 to 23 the background, 28 to 31
// do nothing, and 32 and up are characters.
namespace crunch {
constexpr std::uint8_t kLastForegroundCode = 15;
constexpr std::uint8_t kFirstBackgroundCode = 16;
constexpr std::uint8_t kLastBackgroundCode = 23;
constexpr std::uint8_t kNewRowCode = 24;
constexpr std::uint8_t kSpaceRunCode = 25;      // then count: count + 1 spaces
constexpr std::uint8_t kCharacterRunCode = 26;  // then count and character: the only way to draw 0 to 31
constexpr std::uint8_t kBlinkToggleCode = 27;
constexpr std::uint8_t kFirstCharacterCode = 32;
constexpr int kLongestRun = 256;
}  // namespace crunch

struct CrunchedImage {
  const std::uint8_t* bytes = nullptr;
  std::uint16_t length = 0;
};

// Decodes `length` bytes of `image` into `destination` from its top-left cell.
void DrawCrunchedImage(const std::uint8_t* image, ScreenImage& destination, std::uint16_t length);

}  // namespace console
