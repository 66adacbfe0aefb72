// Build-time converter for the PC font. ansilove carries the PC's 8 x 16 font, so the
// build has it draw every code once and cuts the glyphs out of its picture:
//
//   vga_font_data screen CODES.bin          a 16 x 16 cell screen holding codes 0 to 255,
//                                           white on black, for `ansilove -t bin -c 16 -b 8`
//   vga_font_data cut CODES.png OUT.cpp     the glyphs of that picture as kVgaFont
//
// The cut fails unless every code has its glyph: 0, 32 and 255 are blank on the PC,
// every other code, 1 to 31 and 127 among them, must show something.
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kCodes = 256;
constexpr int kGridColumns = 16;
constexpr int kGridRows = kCodes / kGridColumns;
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
constexpr int kPictureWidth = kGridColumns * kGlyphWidth;
constexpr int kPictureHeight = kGridRows * kGlyphHeight;
constexpr std::uint8_t kWhiteOnBlack = 0x0F;
constexpr std::uint8_t kInkThreshold = 0x80;  // grey level above which a pixel is the glyph's
constexpr std::array<int, 3> kBlankCodes = {0, 32, 255};

using Glyph = std::array<std::uint8_t, kGlyphHeight>;

int WriteScreen(const char* path) {
  std::ofstream out(path, std::ios::binary);
  for (int code = 0; code < kCodes; ++code) {
    out.put(static_cast<char>(code));
    out.put(static_cast<char>(kWhiteOnBlack));
  }
  if (!out) {
    std::fprintf(stderr, "vga_font_data: cannot write %s\n", path);
    return 1;
  }
  return 0;
}

bool ReadGreyPicture(const char* path, std::vector<std::uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    std::fprintf(stderr, "vga_font_data: cannot read %s: %s\n", path, image.message);
    return false;
  }
  if (image.width != kPictureWidth || image.height != kPictureHeight) {
    std::fprintf(stderr, "vga_font_data: %s is %u x %u, expected %d x %d\n", path, image.width, image.height,
                 kPictureWidth, kPictureHeight);
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_GRAY;
  pixels.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "vga_font_data: cannot decode %s: %s\n", path, image.message);
    return false;
  }
  return true;
}

std::array<Glyph, kCodes> CutGlyphs(const std::vector<std::uint8_t>& pixels) {
  std::array<Glyph, kCodes> glyphs{};
  for (int code = 0; code < kCodes; ++code) {
    const int left = (code % kGridColumns) * kGlyphWidth;
    const int top = (code / kGridColumns) * kGlyphHeight;
    for (int y = 0; y < kGlyphHeight; ++y) {
      std::uint8_t row = 0;
      for (int x = 0; x < kGlyphWidth; ++x) {
        const bool ink = pixels[static_cast<std::size_t>((top + y) * kPictureWidth + left + x)] >= kInkThreshold;
        row = static_cast<std::uint8_t>((row << 1) | (ink ? 1 : 0));
      }
      glyphs[code][y] = row;
    }
  }
  return glyphs;
}

bool IsBlank(const Glyph& glyph) {
  for (std::uint8_t row : glyph)
    if (row != 0) return false;
  return true;
}

bool ShouldBeBlank(int code) {
  for (int blank : kBlankCodes)
    if (code == blank) return true;
  return false;
}

bool CoversEveryCode(const std::array<Glyph, kCodes>& glyphs) {
  bool covered = true;
  for (int code = 0; code < kCodes; ++code) {
    if (IsBlank(glyphs[code]) == ShouldBeBlank(code)) continue;
    std::fprintf(stderr, "vga_font_data: code %d is %s\n", code, ShouldBeBlank(code) ? "not blank" : "missing");
    covered = false;
  }
  return covered;
}

std::string FontSource(const std::array<Glyph, kCodes>& glyphs) {
  std::string out =
      "// Generated at build time by vga_font_data from ansilove's PC font; do not edit.\n"
      "#include \"vga_font.h\"\n\n"
      "namespace console::vga {\n\n"
      "// clang-format off\n"
      "const std::array<Glyph, 256> kVgaFont = {{\n";
  for (int code = 0; code < kCodes; ++code) {
    out += "    {{";
    for (int y = 0; y < kGlyphHeight; ++y) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X%s", glyphs[code][y], y + 1 < kGlyphHeight ? "," : "");
      out += byte;
    }
    out += "}},  // " + std::to_string(code) + "\n";
  }
  out += "}};\n// clang-format on\n\n}  // namespace console::vga\n";
  return out;
}

int Cut(const char* picturePath, const char* sourcePath) {
  std::vector<std::uint8_t> pixels;
  if (!ReadGreyPicture(picturePath, pixels)) return 1;
  const std::array<Glyph, kCodes> glyphs = CutGlyphs(pixels);
  if (!CoversEveryCode(glyphs)) return 1;
  std::ofstream out(sourcePath, std::ios::binary);
  out << FontSource(glyphs);
  if (!out) {
    std::fprintf(stderr, "vga_font_data: cannot write %s\n", sourcePath);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "screen" && argc == 3) return WriteScreen(argv[2]);
  if (mode == "cut" && argc == 4) return Cut(argv[2], argv[3]);
  std::fprintf(stderr, "usage: vga_font_data screen CODES.bin | vga_font_data cut CODES.png OUT.cpp\n");
  return 2;
}
