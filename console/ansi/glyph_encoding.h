// A glyph as the bytes the terminal is sent for it, in the profile's encoding.
#pragma once

#include <cstdint>
#include <string_view>

#include "terminal_profile.h"

namespace console::ansi {

// The CP437 code the terminal shows for `character`: itself, but where the encoding
// sends CP437 bytes and the client takes that byte for a control (BEL, BS, HT, LF, FF,
// CR, ESC), the glyph that looks the closest.
std::uint8_t ShownCharacter(std::uint8_t character, GlyphEncoding encoding);

// The bytes `character` goes out as: its Unicode character in UTF-8, or the byte of
// ShownCharacter.
std::string_view GlyphBytes(std::uint8_t character, GlyphEncoding encoding);

}  // namespace console::ansi
