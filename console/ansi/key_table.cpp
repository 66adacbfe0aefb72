#include "key_table.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace console::ansi {

namespace {

template <typename Key, typename Value, std::size_t N>
std::optional<Value> Lookup(const std::array<std::pair<Key, Value>, N>& table, Key key) {
  const auto found = std::find_if(table.begin(), table.end(), [key](const auto& entry) { return entry.first == key; });
  if (found == table.end()) return std::nullopt;
  return found->second;
}

using TK = KeyName;

struct LetterForm {
  std::uint8_t introducer;
  std::uint8_t final;
  NamedKey key;
};
// Short names for the table below.
constexpr std::uint8_t kCsi = kCsiIntroducer;
constexpr std::uint8_t kSs3 = kSs3Introducer;

// clang-format off
constexpr std::array<LetterForm, 35> kLetterForms = {{
    // xterm, VTE, kitty, screen and tmux; SS3 in application cursor mode.
    {kCsi, 'A', {TK::Up}}, {kCsi, 'B', {TK::Down}}, {kCsi, 'C', {TK::Right}}, {kCsi, 'D', {TK::Left}},
    {kCsi, 'H', {TK::Home}}, {kCsi, 'F', {TK::End}},
    {kCsi, 'P', {TK::F1}}, {kCsi, 'Q', {TK::F2}}, {kCsi, 'R', {TK::F3}}, {kCsi, 'S', {TK::F4}},
    {kCsi, 'Z', {TK::Tab, kShift}},
    {kSs3, 'A', {TK::Up}}, {kSs3, 'B', {TK::Down}}, {kSs3, 'C', {TK::Right}}, {kSs3, 'D', {TK::Left}},
    {kSs3, 'H', {TK::Home}}, {kSs3, 'F', {TK::End}},
    {kSs3, 'P', {TK::F1}}, {kSs3, 'Q', {TK::F2}}, {kSs3, 'R', {TK::F3}}, {kSs3, 'S', {TK::F4}},
    {kSs3, 'M', {TK::Enter}},  // keypad Enter
    // rxvt: CSI a to d are the shifted arrows, SS3 a to d the Ctrl ones.
    {kCsi, 'a', {TK::Up, kShift}}, {kCsi, 'b', {TK::Down, kShift}},
    {kCsi, 'c', {TK::Right, kShift}}, {kCsi, 'd', {TK::Left, kShift}},
    {kSs3, 'a', {TK::Up, kCtrl}}, {kSs3, 'b', {TK::Down, kCtrl}},
    {kSs3, 'c', {TK::Right, kCtrl}}, {kSs3, 'd', {TK::Left, kCtrl}},
    {kSs3, 'I', {TK::Tab}},  // keypad Tab
    // SyncTERM's CTerm: CSI K is End, CSI @ Insert, CSI V and U Page Up and Down.
    {kCsi, 'K', {TK::End}}, {kCsi, '@', {TK::Insert}}, {kCsi, 'V', {TK::PageUp}}, {kCsi, 'U', {TK::PageDown}},
}};
// clang-format on

// clang-format off
constexpr std::array<std::pair<int, NamedKey>, 28> kNumberForms = {{
    // 1 and 4 are the VT220's Find and Select, sent for Home and End by the Linux
    // console, screen and tmux; rxvt and kitty send 7 and 8.
    {1, {TK::Home}}, {2, {TK::Insert}}, {3, {TK::Delete}}, {4, {TK::End}},
    {5, {TK::PageUp}}, {6, {TK::PageDown}}, {7, {TK::Home}}, {8, {TK::End}},
    {11, {TK::F1}}, {12, {TK::F2}}, {13, {TK::F3}}, {14, {TK::F4}}, {15, {TK::F5}},
    {17, {TK::F6}}, {18, {TK::F7}}, {19, {TK::F8}}, {20, {TK::F9}}, {21, {TK::F10}},
    {23, {TK::F11}}, {24, {TK::F12}},
    // F13 to F20: what rxvt and the Linux console send for Shift-F3 to Shift-F10.
    {25, {TK::F3, kShift}}, {26, {TK::F4, kShift}}, {28, {TK::F5, kShift}}, {29, {TK::F6, kShift}},
    {31, {TK::F7, kShift}}, {32, {TK::F8, kShift}}, {33, {TK::F9, kShift}}, {34, {TK::F10, kShift}},
}};
// clang-format on

// clang-format off
constexpr std::array<std::pair<std::uint8_t, Modifiers>, 4> kNumberFormSuffixes = {{
    {'~', 0}, {'$', kShift}, {'^', kCtrl}, {'@', kCtrl | kShift},
}};
// clang-format on

// clang-format off
constexpr std::array<std::pair<std::uint8_t, KeyName>, 5> kLinuxFunctionKeys = {{
    {'A', TK::F1}, {'B', TK::F2}, {'C', TK::F3}, {'D', TK::F4}, {'E', TK::F5},
}};
// clang-format on

// clang-format off
constexpr std::array<std::pair<std::uint8_t, char32_t>, 17> kKeypadCharacters = {{
    {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'}, {'o', '/'}, {'X', '='},
    {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'}, {'t', '4'},
    {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'},
}};
// clang-format on

// clang-format off
constexpr std::array<std::pair<char32_t, NamedKey>, 15> kKittyNamedKeys = {{
    {13, {TK::Enter}}, {9, {TK::Tab}}, {127, {TK::Backspace}}, {27, {TK::Escape}},
    // The keypad keys, which kitty reports apart from the main ones.
    {57414, {TK::Enter}}, {57417, {TK::Left}}, {57418, {TK::Right}}, {57419, {TK::Up}},
    {57420, {TK::Down}}, {57421, {TK::PageUp}}, {57422, {TK::PageDown}}, {57423, {TK::Home}},
    {57424, {TK::End}}, {57425, {TK::Insert}}, {57426, {TK::Delete}},
}};
// clang-format on

constexpr char32_t kKittyKeypadZero = 57399;
constexpr char32_t kKittyKeypadNine = 57408;
// clang-format off
constexpr std::array<std::pair<char32_t, char32_t>, 7> kKittyKeypadSymbols = {{
    {57409, '.'}, {57410, '/'}, {57411, '*'}, {57412, '-'}, {57413, '+'}, {57415, '='}, {57416, ','},
}};
// clang-format on

// clang-format off
constexpr std::array<std::pair<std::uint8_t, KeyName>, 4> kControlByteKeys = {{
    {0x7F, TK::Backspace}, {0x08, TK::Backspace}, {0x0D, TK::Enter}, {0x09, TK::Tab},
}};
// clang-format on

}  // namespace

std::optional<NamedKey> LetterFormKey(std::uint8_t introducer, std::uint8_t final) {
  const auto found = std::find_if(kLetterForms.begin(), kLetterForms.end(), [=](const LetterForm& form) {
    return form.introducer == introducer && form.final == final;
  });
  if (found == kLetterForms.end()) return std::nullopt;
  return found->key;
}

std::optional<NamedKey> NumberFormKey(int number) { return Lookup(kNumberForms, number); }

std::optional<Modifiers> NumberFormSuffixModifiers(std::uint8_t final) { return Lookup(kNumberFormSuffixes, final); }

std::optional<KeyName> LinuxFunctionKey(std::uint8_t final) { return Lookup(kLinuxFunctionKeys, final); }

std::optional<char32_t> KeypadCharacter(std::uint8_t ss3Final) { return Lookup(kKeypadCharacters, ss3Final); }

std::optional<NamedKey> KittyNamedKey(char32_t code) { return Lookup(kKittyNamedKeys, code); }

std::optional<char32_t> KittyKeypadCharacter(char32_t code) {
  if (code >= kKittyKeypadZero && code <= kKittyKeypadNine) return U'0' + (code - kKittyKeypadZero);
  return Lookup(kKittyKeypadSymbols, code);
}

std::optional<KeyName> ControlByteKey(std::uint8_t byte) { return Lookup(kControlByteKeys, byte); }

}  // namespace console::ansi
