// The PC key codes the programs compare, as ReadKey returns them. An extended key
// reads as 0 and then its scan code, which equals the code of a typed character.
#pragma once

#include <cstdint>

namespace console {

constexpr std::uint8_t kKeyBackspace = 8;
constexpr std::uint8_t kKeyTab = 9;
constexpr std::uint8_t kKeyEnter = 13;
constexpr std::uint8_t kKeyCtrlS = 19;  // also the scan code of Alt-R
constexpr std::uint8_t kKeyEscape = 27;

constexpr std::uint8_t kScanAltS = 31;
constexpr std::uint8_t kScanUp = 72;     // also a typed capital H
constexpr std::uint8_t kScanLeft = 75;   // also a typed capital K
constexpr std::uint8_t kScanRight = 77;  // also a typed capital M
constexpr std::uint8_t kScanDown = 80;   // also a typed capital P

}  // namespace console
