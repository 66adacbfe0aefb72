// What terminals mean by their key sequences, and the PC key each one stands for.
// The many forms a terminal family sends for one key are first reduced to a
// TerminalKey and modifier bits; one table then gives the PC code for each modifier.
#pragma once

#include <cstdint>
#include <optional>

#include "console_host.h"

namespace console::terminal {

enum class TerminalKey : std::uint8_t {
  Up, Down, Right, Left, Home, End, PageUp, PageDown, Insert, Delete,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Tab, Enter, Backspace, Escape,
};

// Modifier bits as terminals report them: the modifier parameter is 1 + these bits.
using Modifiers = unsigned;
constexpr Modifiers kShift = 1;
constexpr Modifiers kAlt = 2;
constexpr Modifiers kCtrl = 4;
constexpr Modifiers kSuper = 8;
constexpr Modifiers kHyper = 16;
constexpr Modifiers kMeta = 32;
constexpr Modifiers kCapsLock = 64;
constexpr Modifiers kNumLock = 128;

// A key a sequence names, with the modifiers its form implies (rxvt's CSI a is Shift-Up).
struct NamedKey {
  TerminalKey key;
  Modifiers implied = 0;
};

// The PC key for a terminal key held with modifiers; empty where the PC has none.
// Alt wins over Ctrl, Ctrl over Shift, as on the PC keyboard.
std::optional<HostKey> PcKeyFor(TerminalKey key, Modifiers modifiers);

// CSI or SS3 (introducer '[' or 'O') closed by a letter: ESC [ A, ESC O P, ESC O a.
std::optional<NamedKey> LetterFormKey(std::uint8_t introducer, std::uint8_t final);
// The number of a CSI number ~ form: ESC [ 5 ~, ESC [ 11 ~, ESC [ 25 ~.
std::optional<NamedKey> NumberFormKey(int number);
// rxvt closes number forms with ~ $ ^ @ for none, Shift, Ctrl, Ctrl-Shift.
std::optional<Modifiers> NumberFormSuffixModifiers(std::uint8_t final);
// The Linux console's ESC [ [ A to ESC [ [ E.
std::optional<TerminalKey> LinuxFunctionKey(std::uint8_t final);
// The numeric keypad in application mode: ESC O p is 0, ESC O M is Enter.
std::optional<char32_t> KeypadCharacter(std::uint8_t ss3Final);
// The kitty protocol's own key numbers (keypad, Enter, Tab, Backspace, Esc).
std::optional<NamedKey> KittyNamedKey(char32_t code);
std::optional<char32_t> KittyKeypadCharacter(char32_t code);
// kitty's number for Pause; with Ctrl it is the PC's Ctrl-Break.
constexpr char32_t kKittyPause = 57362;

// The key a terminal means by a control byte as the PC sees it: DEL and BS are
// Backspace, CR and LF Enter, TAB Tab.
std::optional<TerminalKey> ControlByteKey(std::uint8_t byte);
// The scan code of Alt with a letter (either case), a digit, '-' or '='.
std::optional<std::uint8_t> AltScanCode(char32_t character);
// The control byte Ctrl turns a character into, as legacy terminals send it.
std::optional<std::uint8_t> ControlByteFor(char32_t character);

constexpr char32_t ToUpperAscii(char32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

}  // namespace console::terminal
