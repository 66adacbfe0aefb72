// The sixteen colours of the PC text screen, in its own order.
#pragma once

#include <array>
#include <cstdint>

namespace console {

constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kBlue = 1;
constexpr std::uint8_t kGreen = 2;
constexpr std::uint8_t kCyan = 3;
constexpr std::uint8_t kRed = 4;
constexpr std::uint8_t kMagenta = 5;
constexpr std::uint8_t kBrown = 6;
constexpr std::uint8_t kLightGrey = 7;
constexpr std::uint8_t kDarkGrey = 8;
constexpr std::uint8_t kLightBlue = 9;
constexpr std::uint8_t kLightGreen = 10;
constexpr std::uint8_t kLightCyan = 11;
constexpr std::uint8_t kLightRed = 12;
constexpr std::uint8_t kLightMagenta = 13;
constexpr std::uint8_t kYellow = 14;
constexpr std::uint8_t kWhite = 15;

// Terminals (the ANSI order) number red 1 and blue 4, the PC the other way round, and
// so on for the other pairs. The swap is its own inverse: the same function takes a
// colour either way. The bright bit (8) stays.
constexpr int SwapPcAndAnsiColourOrder(int colour) {
  constexpr std::array<int, 8> kSwapped = {0, 4, 2, 6, 1, 5, 3, 7};
  return (colour & 8) | kSwapped[static_cast<std::size_t>(colour & 7)];
}

}  // namespace console
