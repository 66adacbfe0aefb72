// Keys by their place on the keyboard, for the hosts whose world reports key positions:
// USB HID usage ids of the keyboard page, which are SDL's scancodes, and the names that
// a browser's KeyboardEvent.code gives the same places.
//
// The PC's scan code follows the key's place for the arrows, Home, End, the page keys,
// Insert, Delete, F1 to F12, Tab, Enter, Backspace, Esc, and for Alt and Ctrl with the
// letters, digits and punctuation (taken at their places on the US keyboard). What a key
// types by itself, or with Shift, follows the user's keyboard layout instead: hosts take
// that from their text input.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console_host.h"
#include "pc_keyboard.h"

namespace console::vga {

using HidUsage = std::uint16_t;

// The usage a KeyboardEvent.code names ("KeyA", "ArrowUp", "Numpad7"), where the table has it.
std::optional<HidUsage> UsageForCode(std::string_view code);

// What a key held with modifiers gives the program.
struct KeyDecision {
  enum class Kind {
    ByText,   // not a key of its place: the character the host's text input brings
    NoPcKey,  // a key of its place, but the PC has no code for it in this shift state
    Key,      // this PC key
    Break,    // Ctrl-Break: the break request
  };
  Kind kind = Kind::ByText;
  PcKey key{};
  friend bool operator==(const KeyDecision&, const KeyDecision&) = default;
};

// `numLock` decides whether the keypad's digit keys are digits (typed, so ByText) or the
// navigation keys printed under them. Ctrl with Pause, or with Scroll Lock (the Break key
// of the first PC keyboards), is the break request.
KeyDecision DecideKey(HidUsage usage, Modifiers modifiers, bool numLock);

}  // namespace console::vga
