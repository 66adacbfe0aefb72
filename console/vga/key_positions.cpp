/*
 * Decides what a key gives the program from its place on the keyboard. One constant table ties
 * each usage to a browser code name and to a named key, a US character, a keypad key or nothing.
 * UsageForCode searches it by name, for hosts that must first get the usage DecideKey takes.
 * DecideKey checks for the break request, then looks the place up and tries its kinds in a fixed
 * order, leaving plain typing to the host's text input. Nothing is remembered between calls, so
 * the caller passes modifiers and NumLock each time.
 */
#include "key_positions.h"

#include <array>

namespace console::vga {

namespace {

// One place on the keyboard: the named key there; or the character it carries on the US
// keyboard; or a keypad key, a digit with NumLock on and else the navigation key printed
// under it. A place with none of them gives the program nothing.
struct KeyPlace {
  HidUsage usage;
  std::string_view code;
  std::optional<KeyName> name = std::nullopt;
  // Zero means the place carries no character.
  char32_t character = 0;
  bool keypad = false;
  // Empty on a keypad place with nothing to navigate to, such as Numpad5.
  std::optional<KeyName> withoutNumLock = std::nullopt;
};

// These builders fill KeyPlace by position, so its fields must keep their order.
constexpr KeyPlace Named(HidUsage usage, std::string_view code, KeyName name) { return {usage, code, name}; }
constexpr KeyPlace Character(HidUsage usage, std::string_view code, char32_t character) {
  return {usage, code, std::nullopt, character};
}
constexpr KeyPlace Keypad(HidUsage usage, std::string_view code, std::optional<KeyName> withoutNumLock) {
  return {usage, code, std::nullopt, 0, true, withoutNumLock};
}
constexpr KeyPlace Silent(HidUsage usage, std::string_view code) { return {usage, code}; }

// Named because DecideKey also tests for these two when Ctrl is held.
constexpr HidUsage kScrollLock = 0x47;
constexpr HidUsage kPause = 0x48;

// clang-format off
constexpr std::array kPlaces = {
    Character(0x04, "KeyA", 'a'), Character(0x05, "KeyB", 'b'), Character(0x06, "KeyC", 'c'),
    Character(0x07, "KeyD", 'd'), Character(0x08, "KeyE", 'e'), Character(0x09, "KeyF", 'f'),
    Character(0x0A, "KeyG", 'g'), Character(0x0B, "KeyH", 'h'), Character(0x0C, "KeyI", 'i'),
    Character(0x0D, "KeyJ", 'j'), Character(0x0E, "KeyK", 'k'), Character(0x0F, "KeyL", 'l'),
    Character(0x10, "KeyM", 'm'), Character(0x11, "KeyN", 'n'), Character(0x12, "KeyO", 'o'),
    Character(0x13, "KeyP", 'p'), Character(0x14, "KeyQ", 'q'), Character(0x15, "KeyR", 'r'),
    Character(0x16, "KeyS", 's'), Character(0x17, "KeyT", 't'), Character(0x18, "KeyU", 'u'),
    Character(0x19, "KeyV", 'v'), Character(0x1A, "KeyW", 'w'), Character(0x1B, "KeyX", 'x'),
    Character(0x1C, "KeyY", 'y'), Character(0x1D, "KeyZ", 'z'),
    Character(0x1E, "Digit1", '1'), Character(0x1F, "Digit2", '2'), Character(0x20, "Digit3", '3'),
    Character(0x21, "Digit4", '4'), Character(0x22, "Digit5", '5'), Character(0x23, "Digit6", '6'),
    Character(0x24, "Digit7", '7'), Character(0x25, "Digit8", '8'), Character(0x26, "Digit9", '9'),
    Character(0x27, "Digit0", '0'),
    Named(0x28, "Enter", KeyName::Enter), Named(0x29, "Escape", KeyName::Escape),
    Named(0x2A, "Backspace", KeyName::Backspace), Named(0x2B, "Tab", KeyName::Tab),
    Character(0x2C, "Space", ' '), Character(0x2D, "Minus", '-'), Character(0x2E, "Equal", '='),
    Character(0x2F, "BracketLeft", '['), Character(0x30, "BracketRight", ']'),
    Character(0x31, "Backslash", '\\'), Character(0x33, "Semicolon", ';'), Character(0x34, "Quote", '\''),
    Character(0x35, "Backquote", '`'), Character(0x36, "Comma", ','), Character(0x37, "Period", '.'),
    Character(0x38, "Slash", '/'),
    Named(0x3A, "F1", KeyName::F1), Named(0x3B, "F2", KeyName::F2), Named(0x3C, "F3", KeyName::F3),
    Named(0x3D, "F4", KeyName::F4), Named(0x3E, "F5", KeyName::F5), Named(0x3F, "F6", KeyName::F6),
    Named(0x40, "F7", KeyName::F7), Named(0x41, "F8", KeyName::F8), Named(0x42, "F9", KeyName::F9),
    Named(0x43, "F10", KeyName::F10), Named(0x44, "F11", KeyName::F11), Named(0x45, "F12", KeyName::F12),
    Silent(kScrollLock, "ScrollLock"), Silent(kPause, "Pause"),
    Named(0x49, "Insert", KeyName::Insert), Named(0x4A, "Home", KeyName::Home),
    Named(0x4B, "PageUp", KeyName::PageUp), Named(0x4C, "Delete", KeyName::Delete),
    Named(0x4D, "End", KeyName::End), Named(0x4E, "PageDown", KeyName::PageDown),
    Named(0x4F, "ArrowRight", KeyName::Right), Named(0x50, "ArrowLeft", KeyName::Left),
    Named(0x51, "ArrowDown", KeyName::Down), Named(0x52, "ArrowUp", KeyName::Up),
    Named(0x58, "NumpadEnter", KeyName::Enter),
    Keypad(0x59, "Numpad1", KeyName::End), Keypad(0x5A, "Numpad2", KeyName::Down),
    Keypad(0x5B, "Numpad3", KeyName::PageDown), Keypad(0x5C, "Numpad4", KeyName::Left),
    Keypad(0x5D, "Numpad5", std::nullopt), Keypad(0x5E, "Numpad6", KeyName::Right),
    Keypad(0x5F, "Numpad7", KeyName::Home), Keypad(0x60, "Numpad8", KeyName::Up),
    Keypad(0x61, "Numpad9", KeyName::PageUp), Keypad(0x62, "Numpad0", KeyName::Insert),
    Keypad(0x63, "NumpadDecimal", KeyName::Delete),
};
// clang-format on

const KeyPlace* PlaceOf(HidUsage usage) {
  for (const KeyPlace& place : kPlaces)
    if (place.usage == usage) return &place;
  return nullptr;
}

// An empty key becomes NoPcKey and not ByText, so the host can tell a dead combination from one
// its text input should answer.
KeyDecision PcKeyDecision(std::optional<PcKey> key) {
  if (!key) return {KeyDecision::Kind::NoPcKey};
  return {KeyDecision::Kind::Key, *key};
}

std::optional<PcKey> Extended(std::optional<std::uint8_t> scan) {
  if (!scan) return std::nullopt;
  // The zero in front marks an extended key, whose scan code follows.
  return PcKey{0, *scan};
}

std::optional<PcKey> Control(std::optional<std::uint8_t> code) {
  if (!code) return std::nullopt;
  // The pair built below would be 0, 0 for this byte, so Ctrl-@ has its own constant.
  if (*code == 0) return kCtrlAtKey;
  return PcKey{*code, 0};
}

}  // namespace

// The match is exact, including case; a name not in the table gives nothing.
std::optional<HidUsage> UsageForCode(std::string_view code) {
  for (const KeyPlace& place : kPlaces)
    if (place.code == code) return place.usage;
  return std::nullopt;
}

KeyDecision DecideKey(HidUsage usage, Modifiers modifiers, bool numLock) {
  // This has to come before the lookup: both keys are silent places in the table and would
  // otherwise end as NoPcKey.
  if ((modifiers & kCtrl) && (usage == kPause || usage == kScrollLock)) return {KeyDecision::Kind::Break};
  const KeyPlace* place = PlaceOf(usage);
  // A usage the table lacks, such as 0x54, goes to text input even with Alt or Ctrl held.
  if (place == nullptr) return {KeyDecision::Kind::ByText};
  if (place->name) return PcKeyDecision(PcKeyFor(*place->name, modifiers));
  if (place->keypad) {
    // NumLock outranks the modifiers: Ctrl with Numpad7 is ByText while it is on, and Home with
    // Ctrl passed to PcKeyFor while it is off.
    if (numLock) return {KeyDecision::Kind::ByText};
    if (!place->withoutNumLock) return {KeyDecision::Kind::NoPcKey};
    return PcKeyDecision(PcKeyFor(*place->withoutNumLock, modifiers));
  }
  // Silent places end here, such as Pause without Ctrl.
  if (place->character == 0) return {KeyDecision::Kind::NoPcKey};
  // Alt is tested first, so with Alt and Ctrl both held, usage 0x04 asks for the Alt scan code of
  // 'a' and its control byte is not considered.
  if (modifiers & kAlt) return PcKeyDecision(Extended(AltScanCode(place->character)));
  if (modifiers & kCtrl) return PcKeyDecision(Control(ControlByteFor(place->character)));
  // With neither Alt nor Ctrl held, the user's layout decides the character, which need not be the
  // one in the table.
  return {KeyDecision::Kind::ByText};
}

}  // namespace console::vga
