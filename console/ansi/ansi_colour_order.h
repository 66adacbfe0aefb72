// The colour order of ANSI control sequences, shared by the terminal host and the
// build-time reader of ANSI art.
#pragma once

#include <array>
#include <cstddef>

namespace console {

// Terminals (the ANSI order) number red 1 and blue 4, the PC the other way round, and
// so on for the other pairs. The swap is its own inverse: the same function takes a
// colour either way. The bright bit (8) stays.
constexpr int SwapPcAndAnsiColourOrder(int colour) {
  constexpr std::array<int, 8> kSwapped = {0, 4, 2, 6, 1, 5, 3, 7};
  return (colour & 8) | kSwapped[static_cast<std::size_t>(colour & 7)];
}

}  // namespace console
