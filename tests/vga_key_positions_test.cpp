// Keys by their place on the keyboard to PC keys, and the browser's names for the places.
#include <gtest/gtest.h>

#include "key_positions.h"

namespace {

using console::kAlt;
using console::kCtrl;
using console::kShift;
using console::PcKey;
using console::vga::DecideKey;
using console::vga::HidUsage;
using console::vga::KeyDecision;
using Kind = console::vga::KeyDecision::Kind;

// Checks DecideKey, which turns a place on the keyboard, the modifiers and the NumLock state into
// a PC key or a reason for giving none, and UsageForCode, which turns a browser's name for a place
// into the same HidUsage numbers. The two meet in that type: "KeyA" gives usage 0x04, which with
// Alt gives scan code 30. A PC key is a pair: a character code, or 0 and a scan code for keys
// without a character.
constexpr KeyDecision Key(std::uint8_t code, std::uint8_t scan) { return {Kind::Key, PcKey{code, scan}}; }
// The place alone does not settle the key: the character comes from the typed text, so that the
// user's layout counts.
constexpr KeyDecision kByText{Kind::ByText};
constexpr KeyDecision kNoPcKey{Kind::NoPcKey};
constexpr KeyDecision kBreak{Kind::Break};

struct KeyCase {
  HidUsage usage;
  console::Modifiers modifiers;
  // It decides between digits and movement on the keypad: usage 0x5F is Home without it and a
  // typed 7 with it.
  bool numLock;
  KeyDecision decision;
  const char* what;
};

// clang-format off
const KeyCase kKeys[] = {
    {0x52, 0, true, Key(0, 72), "Up"},
    {0x52, kShift, true, Key(0, 72), "Shift-Up is Up"},
    {0x52, kCtrl, true, Key(0, 141), "Ctrl-Up"},
    {0x50, 0, true, Key(0, 75), "Left"},
    {0x4A, 0, true, Key(0, 71), "Home"},
    {0x4D, 0, true, Key(0, 79), "End"},
    {0x4B, 0, true, Key(0, 73), "Page Up"},
    {0x4E, 0, true, Key(0, 81), "Page Down"},
    {0x49, 0, true, Key(0, 82), "Insert"},
    {0x4C, 0, true, Key(0, 83), "Delete"},
    {0x3A, 0, true, Key(0, 59), "F1"},
    {0x3A, kShift, true, Key(0, 84), "Shift-F1"},
    {0x45, kAlt, true, Key(0, 140), "Alt-F12"},
    {0x28, 0, true, Key(13, 0), "Enter"},
    {0x28, kAlt, true, Key(0, 28), "Alt-Enter"},
    {0x58, 0, true, Key(13, 0), "the keypad's Enter"},
    {0x29, 0, true, Key(27, 0), "Esc"},
    {0x2A, 0, true, Key(8, 0), "Backspace"},
    {0x2B, kShift, true, Key(0, 15), "Shift-Tab"},
    {0x2B, kAlt, true, kNoPcKey, "Alt-Tab"},
    {0x04, 0, true, kByText, "a: typed, in the user's layout"},
    {0x04, kShift, true, kByText, "A: typed"},
    {0x04, kAlt, true, Key(0, 30), "Alt-A"},
    {0x16, kAlt, true, Key(0, 31), "Alt-S"},
    {0x16, kAlt | kShift, true, Key(0, 31), "Alt-Shift-S"},
    {0x16, kCtrl, true, Key(19, 0), "Ctrl-S"},
    {0x06, kCtrl, true, Key(3, 0), "Ctrl-C, an ordinary key"},
    {0x1E, kAlt, true, Key(0, 120), "Alt-1"},
    {0x27, kAlt, true, Key(0, 129), "Alt-0"},
    {0x2D, kAlt, true, Key(0, 130), "Alt-minus"},
    {0x2F, kCtrl, true, Key(27, 0), "Ctrl-["},
    {0x31, kCtrl, true, Key(28, 0), "Ctrl-backslash"},
    {0x36, kCtrl, true, kNoPcKey, "Ctrl-comma"},
    {0x2D, kCtrl, true, Key(31, 0), "Ctrl-minus is Ctrl-_"},
    {0x2D, kCtrl | kShift, true, Key(31, 0), "Ctrl-Shift-minus"},
    {0x23, kCtrl, true, Key(30, 0), "Ctrl-6 is Ctrl-^"},
    {0x1F, kCtrl, true, Key(0, 3), "Ctrl-2 is Ctrl-@: 0, then 3"},
    {0x2C, kCtrl, true, Key(0, 3), "Ctrl-Space is NUL too"},
    {0x2C, 0, true, kByText, "space: typed"},
    {0x5F, 0, false, Key(0, 71), "keypad 7 without NumLock: Home"},
    {0x60, 0, false, Key(0, 72), "keypad 8 without NumLock: Up"},
    {0x63, 0, false, Key(0, 83), "keypad point without NumLock: Delete"},
    {0x5D, 0, false, kNoPcKey, "keypad 5 without NumLock"},
    {0x5F, 0, true, kByText, "keypad 7 with NumLock: a typed 7"},
    {0x48, kCtrl, true, kBreak, "Ctrl-Pause is Ctrl-Break"},
    {0x47, kCtrl, true, kBreak, "Ctrl-Scroll Lock, the Break key of the first PC keyboards"},
    {0x48, 0, true, kNoPcKey, "Pause alone"},
    {0xE0, 0, true, kByText, "a modifier key by itself"},
};
// clang-format on

TEST(KeyPositions, PlacesWithModifiersGiveThePcsCodes) {
  // The digit row shows the order of the usages: 1 is 0x1E and 0 comes last at 0x27, nine places
  // on, so Alt-1 is 120 and Alt-0 is 129. Ctrl with a letter gives its place in the alphabet, as
  // 19 for S.
  for (const KeyCase& c : kKeys) {
    const KeyDecision got = DecideKey(c.usage, c.modifiers, c.numLock);
    EXPECT_EQ(got.kind, c.decision.kind) << c.what;
    // The other kinds carry no key that means anything, so the pair is compared just for
    // Kind::Key.
    if (got.kind == Kind::Key) {
      EXPECT_EQ(got.key, c.decision.key) << c.what;
    }
  }
}

TEST(KeyPositions, TheBrowsersNamesForThePlaces) {
  EXPECT_EQ(console::vga::UsageForCode("KeyA"), HidUsage{0x04});
  EXPECT_EQ(console::vga::UsageForCode("Digit0"), HidUsage{0x27});
  EXPECT_EQ(console::vga::UsageForCode("ArrowUp"), HidUsage{0x52});
  EXPECT_EQ(console::vga::UsageForCode("Numpad7"), HidUsage{0x5F});
  EXPECT_EQ(console::vga::UsageForCode("Pause"), HidUsage{0x48});
  // The names are matched with their case, and an unknown one gives no usage rather than a
  // default.
  EXPECT_FALSE(console::vga::UsageForCode("keya").has_value());
}

}  // namespace
