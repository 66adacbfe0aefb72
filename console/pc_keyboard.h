// The PC keyboard: the code each key gives in each shift state, as every host must
// deliver it. Hosts reduce what their world reports to a KeyName with modifiers, or
// to a character, and take the PC code from here.
#pragma once

#include <cstdint>
#include <optional>

#include "console_host.h"

namespace console {

// clang-format off
enum class KeyName : std::uint8_t {
  Up, Down, Right, Left, Home, End, PageUp, PageDown, Insert, Delete,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Tab, Enter, Backspace, Escape,
};
// clang-format on

// The shift states that change a PC key's code.
using Modifiers = unsigned;
constexpr Modifiers kShift = 1;
constexpr Modifiers kAlt = 2;
constexpr Modifiers kCtrl = 4;

// The PC key for a named key held with modifiers; empty where the PC has none.
// Alt wins over Ctrl, Ctrl over Shift, as on the PC keyboard.
std::optional<PcKey> PcKeyFor(KeyName key, Modifiers modifiers);

// The scan code of Alt with a letter (either case), a digit, '-' or '='.
std::optional<std::uint8_t> AltScanCode(char32_t character);
// The control code Ctrl gives with the key of a character: Ctrl-A is 1, Ctrl-@ and
// Ctrl-Space 0; the digit and minus keys as the PC has them, by the character Shift types
// there: Ctrl-2 is 0 (@), Ctrl-6 30 (^), Ctrl-- 31 (_).
std::optional<std::uint8_t> ControlByteFor(char32_t character);
// The key of control code 0: ReadKey gives 0, then the scan code of the 2 key.
constexpr PcKey kCtrlAtKey{0, 3};

constexpr char32_t ToUpperAscii(char32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

}  // namespace console
