// Code page 437 and UTF-8: every code's glyph goes to UTF-8 and back, and malformed
// UTF-8 gives U+FFFD a byte at a time.
#include "cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks conversions between code page 437 and UTF-8 through Characters, which splits a string
// into code points. TakeUtf8Character shortens the view it is given, so each call must remove at
// least one byte or the loop never ends. One test sends the glyphs of codes 1 to 255 through UTF-8
// and back, and the other compares hand-written byte strings with the characters they should give.
std::vector<char32_t> Characters(std::string_view text) {
  std::vector<char32_t> characters;
  while (!text.empty()) characters.push_back(console::TakeUtf8Character(text));
  return characters;
}

TEST(Cp437, EveryGlyphGoesToUtf8AndBack) {
  for (int code = 1; code < 256; ++code) {
    const char32_t glyph = console::Cp437ToUnicode(static_cast<std::uint8_t>(code));
    std::string text;
    console::AppendUtf8(text, glyph);
    EXPECT_EQ(Characters(text), std::vector<char32_t>{glyph}) << code;
    // Codes 1 to 31 and 127 are checked only through UTF-8; the way back to a code is required
    // just for the others.
    if (code >= 32 && code != 127) {
      EXPECT_EQ(console::UnicodeToCp437(glyph), static_cast<std::uint8_t>(code)) << code;
    }
  }
}

struct Utf8Case {
  const char* what;
  std::string bytes;
  std::vector<char32_t> characters;
};

// clang-format off
const Utf8Case kUtf8Cases[] = {
    {"ASCII", "Ab", {U'A', U'b'}},
    {"two, three and four bytes", "\xC3\xA9\xE2\x96\x91\xF0\x9F\x98\x80", {0xE9, 0x2591, 0x1F600}},
    {"a lone continuation byte", "\x80" "a", {0xFFFD, U'a'}},
    {"a lead byte cut short", "\xE2\x96", {0xFFFD, 0xFFFD}},
    {"an overlong form", "\xC0\xAF", {0xFFFD, 0xFFFD}},
    {"an overlong three-byte form", "\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}},
    {"a surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    {"a lead byte before ASCII", "\xC3" "a", {0xFFFD, U'a'}},
};
// clang-format on

TEST(Cp437, MalformedUtf8GivesTheReplacementCharacterAByteAtATime) {
  for (const Utf8Case& c : kUtf8Cases) EXPECT_EQ(Characters(c.bytes), c.characters) << c.what;
}

}  // namespace
