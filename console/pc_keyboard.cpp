#include "pc_keyboard.h"

#include <array>
#include <string_view>

#include "key_codes.h"

namespace console {

namespace {

constexpr PcKey Extended(std::uint8_t scan) { return PcKey{0, scan}; }
constexpr PcKey Ordinary(std::uint8_t code) { return PcKey{code, 0}; }
constexpr std::optional<PcKey> kNoPcKey = std::nullopt;

// The PC code of one key in each of its four shift states.
struct PcCodes {
  std::optional<PcKey> plain, shift, ctrl, alt;
};

constexpr PcCodes Navigation(std::uint8_t plain, std::uint8_t ctrl, std::uint8_t alt) {
  // Shift with a navigation key gives the PC's unshifted code.
  return {Extended(plain), Extended(plain), Extended(ctrl), Extended(alt)};
}
constexpr PcCodes Function(std::uint8_t plain, std::uint8_t shift, std::uint8_t ctrl, std::uint8_t alt) {
  return {Extended(plain), Extended(shift), Extended(ctrl), Extended(alt)};
}
// F1 to F10 are four runs of ten scan codes.
constexpr PcCodes LowFunction(std::uint8_t index) {
  return Function(static_cast<std::uint8_t>(59 + index), static_cast<std::uint8_t>(84 + index),
                  static_cast<std::uint8_t>(94 + index), static_cast<std::uint8_t>(104 + index));
}

// Indexed by KeyName.
// clang-format off
constexpr std::array<PcCodes, 26> kPcCodes = {{
    Navigation(kScanUp, 141, 152),   // Up
    Navigation(kScanDown, 145, 160),   // Down
    Navigation(kScanRight, 116, 157),   // Right
    Navigation(kScanLeft, 115, 155),   // Left
    Navigation(71, 119, 151),   // Home
    Navigation(79, 117, 159),   // End
    Navigation(73, 132, 153),   // PageUp
    Navigation(81, 118, 161),   // PageDown
    Navigation(82, 146, 162),   // Insert
    Navigation(83, 147, 163),   // Delete
    LowFunction(0), LowFunction(1), LowFunction(2), LowFunction(3), LowFunction(4),
    LowFunction(5), LowFunction(6), LowFunction(7), LowFunction(8), LowFunction(9),
    Function(133, 135, 137, 139),  // F11
    Function(134, 136, 138, 140),  // F12
    // Alt-Tab (165) is the desktop's; no host ever gets it to us whole.
    {Ordinary(kKeyTab), Extended(15), Extended(148), kNoPcKey},                                 // Tab
    {Ordinary(kKeyEnter), Ordinary(kKeyEnter), Ordinary(10), Extended(28)},                     // Enter
    {Ordinary(kKeyBackspace), Ordinary(kKeyBackspace), Ordinary(127), Extended(14)},            // Backspace
    {Ordinary(kKeyEscape), Ordinary(kKeyEscape), Ordinary(kKeyEscape), Ordinary(kKeyEscape)},   // Escape
}};
// clang-format on

// The PC numbers its keys along the keyboard's rows.
struct KeyRow {
  std::string_view keys;
  std::uint8_t firstScan;
};
// clang-format off
constexpr std::array<KeyRow, 5> kAltKeyRows = {{
    {"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}, {"1234567890", 120}, {"-=", 130},
}};
// clang-format on

}  // namespace

std::optional<PcKey> PcKeyFor(KeyName key, Modifiers modifiers) {
  const PcCodes& codes = kPcCodes[static_cast<std::size_t>(key)];
  if (modifiers & kAlt) return codes.alt;
  if (modifiers & kCtrl) return codes.ctrl;
  if (modifiers & kShift) return codes.shift;
  return codes.plain;
}

std::optional<std::uint8_t> AltScanCode(char32_t character) {
  constexpr char32_t kFirstNonAscii = 0x80;
  const char32_t key = ToUpperAscii(character);
  if (key >= kFirstNonAscii) return std::nullopt;
  for (const KeyRow& row : kAltKeyRows) {
    const auto at = row.keys.find(static_cast<char>(key));
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(row.firstScan + at);
  }
  return std::nullopt;
}

std::optional<std::uint8_t> ControlByteFor(char32_t character) {
  constexpr char32_t kControlMask = 0x1F;
  if (character == ' ') return std::uint8_t{0};  // Ctrl-Space is NUL, as Ctrl-@
  if (character == '2') character = '@';
  if (character == '6') character = '^';
  if (character == '-') character = '_';
  if ((character >= '@' && character <= '_') || (character >= 'a' && character <= 'z'))
    return static_cast<std::uint8_t>(character & kControlMask);
  return std::nullopt;
}

}  // namespace console
