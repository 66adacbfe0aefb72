// Code page 437, the PC's character set, and its Unicode glyphs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// The glyph a PC shows for the code: the IBM symbols for 1 to 31 and 127, blank for 0.
char32_t Cp437ToUnicode(std::uint8_t code);

// The CP437 code for a Unicode character, where CP437 has one (ASCII 32 to 126 and the
// characters of codes 128 to 255).
std::optional<std::uint8_t> UnicodeToCp437(char32_t character);

void AppendUtf8(std::string& out, char32_t character);

// Takes the first character off UTF-8 text that is not empty; a byte that starts no
// well-formed character is taken alone and gives U+FFFD.
char32_t TakeUtf8Character(std::string_view& text);

}  // namespace console
