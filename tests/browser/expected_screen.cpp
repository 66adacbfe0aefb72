// The picture the browser tests expect on the page's canvas: the program run on the
// scripted host with the PC keys the page's key events should have given it, and the
// screen it shows then drawn by the rasteriser as RGBA at a moment of the blink clock.
//
//   expected_screen <appgen|widescroll> <blink-ms> <out.rgba> [refuse] [<code>,<scan> | break]...
//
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

#include "generator.h"
#include "rasteriser.h"
#include "scripted_host.h"
#include "teletype.h"
#include "vga_palette.h"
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

std::vector<std::uint8_t> Rgba(const ScriptedHost& host, double blinkMs) {
  const auto sinceStart =
      std::chrono::duration_cast<console::vga::Nanoseconds>(std::chrono::duration<double, std::milli>(blinkMs));
  std::vector<std::uint8_t> colours(console::vga::kFramePixels);
  const console::vga::RasterInput input{host.presentedPage, host.presentedCursor, host.cursorShape,
                                        console::vga::BlinkPhaseAt(sinceStart)};
  console::vga::Rasterise(input, console::vga::FrameView(colours.data(), console::vga::kFramePixels));
  std::vector<std::uint8_t> rgba;
  rgba.reserve(colours.size() * 4);
  for (const std::uint8_t colour : colours) {
    const console::Rgb rgb = console::kVgaPalette[colour];
    rgba.insert(rgba.end(), {rgb.red, rgb.green, rgb.blue, 0xFF});
  }
  return rgba;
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
  const std::vector<std::uint8_t> rgba = Rgba(host, std::atof(argv[2]));
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(rgba.data()), static_cast<std::streamsize>(rgba.size()));
  return out ? 0 : 1;
}
