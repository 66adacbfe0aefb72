/*
 * Turns a character code into the bytes sent for it, by lookup in one of two tables of 256
 * strings. The CP437 table is filled through ShownCharacter, so the bytes sent and the glyph
 * reported as shown agree.
 */
#include "glyph_encoding.h"

#include <array>
#include <string>
#include <utility>

#include "cp437.h"

namespace console::ansi {

namespace {

constexpr std::size_t kCodes = 256;

// The bytes a BBS client acts on instead of showing their glyph, and what is shown
// instead: •∙ ◘█ ○o ◙█ ♀+ ♪♫ ←◄.
// clang-format off
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 7> kControlGlyphStandIns = {{
    {0x07, 0xF9}, {0x08, 0xDB}, {0x09, 'o'}, {0x0A, 0xDB}, {0x0C, '+'}, {0x0D, 0x0E}, {0x1B, 0x11},
}};
// clang-format on

using GlyphTable = std::array<std::string, kCodes>;

GlyphTable Utf8Glyphs() {
  GlyphTable table;
  // The index is wider than a byte: a std::uint8_t would wrap from 255 to 0 and never end the
  // loop.
  for (std::size_t code = 0; code < table.size(); ++code)
    AppendUtf8(table[code], Cp437ToUnicode(static_cast<std::uint8_t>(code)));
  return table;
}

GlyphTable Cp437Glyphs() {
  GlyphTable table;
  for (std::size_t code = 0; code < table.size(); ++code)
    table[code] =
        std::string(1, static_cast<char>(ShownCharacter(static_cast<std::uint8_t>(code), GlyphEncoding::Cp437)));
  return table;
}

}  // namespace

std::uint8_t ShownCharacter(std::uint8_t character, GlyphEncoding encoding) {
  if (encoding != GlyphEncoding::Cp437) return character;
  for (const auto& [control, standIn] : kControlGlyphStandIns)
    if (character == control) return standIn;
  return character;
}

std::string_view GlyphBytes(std::uint8_t character, GlyphEncoding encoding) {
  // Both tables are built on the first call and never change, so the returned views stay valid
  // until program exit.
  static const GlyphTable utf8 = Utf8Glyphs();
  static const GlyphTable cp437 = Cp437Glyphs();
  return (encoding == GlyphEncoding::Cp437 ? cp437 : utf8)[character];
}

}  // namespace console::ansi
