// What terminals mean by their key sequences. The many forms a terminal family sends
// for one key are reduced to a KeyName and modifier bits; the PC keyboard table then
// gives the PC code.
#pragma once

#include <cstdint>
#include <optional>

#include "pc_keyboard.h"

namespace console::ansi {

// Modifier bits as terminals report them: the modifier parameter is 1 + these bits.
// Shift, Alt and Ctrl are the PC keyboard's own bits.
constexpr Modifiers kSuper = 8;
constexpr Modifiers kHyper = 16;
constexpr Modifiers kMeta = 32;
constexpr Modifiers kCapsLock = 64;
constexpr Modifiers kNumLock = 128;

// The byte after ESC that opens a control sequence (CSI) or a single shift 3 (SS3).
constexpr std::uint8_t kCsiIntroducer = '[';
constexpr std::uint8_t kSs3Introducer = 'O';

// A key a sequence names, with the modifiers its form implies (rxvt's CSI a is Shift-Up).
struct NamedKey {
  KeyName key;
  Modifiers implied = 0;
};

// CSI or SS3 (introducer '[' or 'O') closed by a letter: ESC [ A, ESC O P, ESC O a.
std::optional<NamedKey> LetterFormKey(std::uint8_t introducer, std::uint8_t final);
// The number of a CSI number ~ form: ESC [ 5 ~, ESC [ 11 ~, ESC [ 25 ~.
std::optional<NamedKey> NumberFormKey(int number);
// rxvt closes number forms with ~ $ ^ @ for none, Shift, Ctrl, Ctrl-Shift.
std::optional<Modifiers> NumberFormSuffixModifiers(std::uint8_t final);
// The Linux console's ESC [ [ A to ESC [ [ E.
std::optional<KeyName> LinuxFunctionKey(std::uint8_t final);
// The numeric keypad in application mode: ESC O p is 0, ESC O M is Enter.
std::optional<char32_t> KeypadCharacter(std::uint8_t ss3Final);
// The kitty protocol's own key numbers (keypad, Enter, Tab, Backspace, Esc).
std::optional<NamedKey> KittyNamedKey(char32_t code);
std::optional<char32_t> KittyKeypadCharacter(char32_t code);
// kitty's number for Pause; with Ctrl it is the PC's Ctrl-Break.
constexpr char32_t kKittyPause = 57362;

// The key a terminal means by a control byte as the PC sees it: DEL and BS are
// Backspace, CR and LF Enter, TAB Tab.
std::optional<KeyName> ControlByteKey(std::uint8_t byte);
}  // namespace console::ansi
