// The ASCII control characters the console writes, a terminal sends and a file stores.
#pragma once

#include <cstdint>

namespace console::ascii {

constexpr std::uint8_t kNul = 0x00;
constexpr std::uint8_t kBell = 0x07;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kEscape = 0x1B;

}  // namespace console::ascii
