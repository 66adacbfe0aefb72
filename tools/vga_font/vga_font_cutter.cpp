// Makes the PC font kept in the tree (console/vga/font/vga_font.bdf). ansilove carries
// the PC's 8 x 16 font, so it draws every code once and the glyphs are cut out of its
// picture (make_vga_font.cmake runs the three steps):
//
//   vga_font_cutter screen CODES.bin        a 16 x 16 cell screen holding codes 0 to 255,
//                                           white on black, for `ansilove -t bin -c 16 -b 8`
//   vga_font_cutter cut CODES.png OUT.bdf   the glyphs of that picture as a BDF font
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
    std::fprintf(stderr, "vga_font_cutter: cannot write %s\n", path);
    return 1;
  }
  return 0;
}

bool ReadGreyPicture(const char* path, std::vector<std::uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    std::fprintf(stderr, "vga_font_cutter: cannot read %s: %s\n", path, image.message);
    return false;
  }
  if (image.width != kPictureWidth || image.height != kPictureHeight) {
    std::fprintf(stderr, "vga_font_cutter: %s is %u x %u, expected %d x %d\n", path, image.width, image.height,
                 kPictureWidth, kPictureHeight);
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_GRAY;
  pixels.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "vga_font_cutter: cannot decode %s: %s\n", path, image.message);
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
    std::fprintf(stderr, "vga_font_cutter: code %d is %s\n", code, ShouldBeBlank(code) ? "not blank" : "missing");
    covered = false;
  }
  return covered;
}

// The BDF header: one point a pixel at 72 dots an inch, the baseline four lines above
// the cell's bottom, the codes numbered as code page 437 numbers them.
constexpr int kDescent = 4;
constexpr const char* kBdfHeader =
    "STARTFONT 2.1\n"
    "COMMENT The PC's 8 x 16 text font for the 256 codes of code page 437, cut from\n"
    "COMMENT ansilove's rendering by tools/vga_font/vga_font_cutter; remade by make_vga_font.cmake.\n"
    "FONT -ansilove-VGA-Medium-R-Normal--16-160-72-72-C-80-IBM-CP437\n"
    "SIZE 16 72 72\n"
    "FONTBOUNDINGBOX 8 16 0 -4\n"
    "STARTPROPERTIES 4\n"
    "FONT_ASCENT 12\n"
    "FONT_DESCENT 4\n"
    "CHARSET_REGISTRY \"IBM\"\n"
    "CHARSET_ENCODING \"CP437\"\n"
    "ENDPROPERTIES\n"
    "CHARS 256\n";

std::string GlyphRecord(int code, const Glyph& glyph) {
  char head[160];
  std::snprintf(head, sizeof head,
                "STARTCHAR code%03d\nENCODING %d\nSWIDTH 500 0\nDWIDTH %d 0\nBBX %d %d 0 %d\nBITMAP\n", code, code,
                kGlyphWidth, kGlyphWidth, kGlyphHeight, -kDescent);
  std::string out = head;
  for (std::uint8_t row : glyph) {
    char line[8];
    std::snprintf(line, sizeof line, "%02X\n", row);
    out += line;
  }
  return out + "ENDCHAR\n";
}

std::string FontBdf(const std::array<Glyph, kCodes>& glyphs) {
  std::string out = kBdfHeader;
  for (int code = 0; code < kCodes; ++code) out += GlyphRecord(code, glyphs[code]);
  return out + "ENDFONT\n";
}

int Cut(const char* picturePath, const char* fontPath) {
  std::vector<std::uint8_t> pixels;
  if (!ReadGreyPicture(picturePath, pixels)) return 1;
  const std::array<Glyph, kCodes> glyphs = CutGlyphs(pixels);
  if (!CoversEveryCode(glyphs)) return 1;
  std::ofstream out(fontPath, std::ios::binary);
  out << FontBdf(glyphs);
  if (!out) {
    std::fprintf(stderr, "vga_font_cutter: cannot write %s\n", fontPath);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "screen" && argc == 3) return WriteScreen(argv[2]);
  if (mode == "cut" && argc == 4) return Cut(argv[2], argv[3]);
  std::fprintf(stderr, "usage: vga_font_cutter screen CODES.bin | vga_font_cutter cut CODES.png OUT.bdf\n");
  return 2;
}
