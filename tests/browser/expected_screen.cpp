// The picture the browser tests expect on the page's canvas: the program run on the
// scripted host with the PC keys the page's key events should have given it, and the
// screen it shows then drawn by the rasteriser as RGBA at a moment of the blink clock.
//
//   expected_screen <appgen|widescroll> <blink-ms> <out.rgba> [<width>x<height>] [refuse]
//                   [<code>,<scan> | break]...
//
// At a size other than 720 x 400, the picture is scaled to it as the page's host scales it.
// An output file named *.txt gets the screen's 25 rows as UTF-8 text instead, for the
// page's text mirror.
// Runs under node (the tests call it); the keys are decimal PC codes, "0,80" for Down.
// With "refuse", every file is refused as access denied, and the report the program then
// writes is shown at the cursor as the pixel hosts show it.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "cp437.h"
#include "generator.h"
#include "picture_scale.h"
#include "rasteriser.h"
#include "scripted_host.h"
#include "teletype.h"
#include "widescroll.h"

namespace {

using testing_support::ScriptedHost;

constexpr int kFirstKeyArgument = 4;

bool TypeKey(ScriptedHost& host, std::string_view key) {
  if (key == "break") {
    host.TypeBreak();
    return true;
  }
  const std::size_t comma = key.find(',');
  if (comma == std::string_view::npos) return false;
  const int code = std::atoi(std::string(key.substr(0, comma)).c_str());
  const int scan = std::atoi(std::string(key.substr(comma + 1)).c_str());
  if (code != 0) {
    host.TypeCode(static_cast<std::uint8_t>(code));
  } else {
    host.TypeExtended(static_cast<std::uint8_t>(scan));
  }
  return true;
}

void RunUntilItWaits(ScriptedHost& host, console::Program program) {
  try {
    ScriptedHost::Run([&] { program(host); });
  } catch (const testing_support::ScriptExhausted&) {
    // the program waits for a key the script does not have: the screen as it is now
  }
}

struct Size {
  int width = console::vga::kFrameWidth;
  int height = console::vga::kFrameHeight;
};

bool ReadSize(std::string_view text, Size& size) {
  const std::size_t cross = text.find('x');
  if (cross == std::string_view::npos || cross == 0) return false;
  for (std::size_t at = 0; at < text.size(); ++at)
    if (at != cross && (text[at] < '0' || text[at] > '9')) return false;
  size.width = std::atoi(std::string(text.substr(0, cross)).c_str());
  size.height = std::atoi(std::string(text.substr(cross + 1)).c_str());
  return size.width > 0 && size.height > 0;
}

std::vector<std::uint8_t> Rgba(const ScriptedHost& host, double blinkMs, const Size& size) {
  const auto sinceStart =
      std::chrono::duration_cast<console::vga::Nanoseconds>(std::chrono::duration<double, std::milli>(blinkMs));
  std::vector<std::uint8_t> colours(console::vga::kFramePixels);
  const console::vga::RasterInput input{host.presentedPage, host.presentedCursor, host.cursorShape,
                                        console::vga::BlinkPhaseAt(sinceStart)};
  console::vga::Rasterise(input, console::vga::FrameView(colours.data(), console::vga::kFramePixels));
  const console::vga::PictureScale scale(size.width, size.height);
  std::vector<std::uint32_t> packed(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  scale.Draw(console::vga::ConstFrameView(colours.data(), colours.size()), {0, 0, size.width, size.height},
             {0, 8, 16, 0xFF000000u}, packed.data(), size.width);
  std::vector<std::uint8_t> rgba;
  rgba.reserve(packed.size() * 4);
  for (const std::uint32_t pixel : packed)
    for (int shift = 0; shift < 32; shift += 8) rgba.push_back(static_cast<std::uint8_t>(pixel >> shift));
  return rgba;
}

// The rows in Unicode, one a line, as the page's text mirror holds them.
std::string Text(const ScriptedHost& host) {
  std::string text;
  for (int row = 1; row <= console::kRows; ++row) {
    if (row > 1) text += '\n';
    for (int col = 1; col <= console::kColumns; ++col) {
      const char32_t character = console::Cp437ToUnicode(console::CellAt(host.presentedPage, col, row).character);
      console::AppendUtf8(text, character);
    }
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < kFirstKeyArgument) {
    std::fprintf(stderr, "usage: expected_screen <appgen|widescroll> <blink-ms> <out.rgba> [<code>,<scan>|break]...\n");
    return 2;
  }
  const std::string_view programName = argv[1];
  const console::Program program = programName == "appgen"       ? &appgen::RunAppgen
                                   : programName == "widescroll" ? &widescroll::RunWidescroll
                                                                 : nullptr;
  if (program == nullptr) {
    std::fprintf(stderr, "expected_screen: no program %s\n", argv[1]);
    return 2;
  }
  ScriptedHost host;
  int firstKey = kFirstKeyArgument;
  Size size;
  if (argc > firstKey && ReadSize(argv[firstKey], size)) ++firstKey;
  const bool refuse = argc > firstKey && std::string_view(argv[firstKey]) == "refuse";
  if (refuse) {
    host.createError = EACCES;
    ++firstKey;
  }
  for (int at = firstKey; at < argc; ++at) {
    if (!TypeKey(host, argv[at])) {
      std::fprintf(stderr, "expected_screen: %s is not a key\n", argv[at]);
      return 2;
    }
  }
  RunUntilItWaits(host, program);
  if (refuse) console::vga::WriteAtCursor(host.presentedPage, host.presentedCursor, host.standardOutput);
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  if (std::string_view(argv[3]).ends_with(".txt")) {
    out << Text(host);
    return out ? 0 : 1;
  }
  const std::vector<std::uint8_t> rgba = Rgba(host, std::atof(argv[2]), size);
  out.write(reinterpret_cast<const char*>(rgba.data()), static_cast<std::streamsize>(rgba.size()));
  return out ? 0 : 1;
}
