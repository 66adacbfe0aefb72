// The cursor shape found at start, four named cursor modes, and the exit procedure
// that gives the user back the cursor the program found.
#pragma once

#include <cstdint>

#include "console.h"

namespace console {

// High byte: start scan line (bits 0-4) and the hide bit (bit 5); low byte: end scan line
// (bits 0-4). Every host that draws a cursor reads a shape through these.
using CursorShape = std::uint16_t;
using CursorMode = std::uint8_t;

constexpr CursorShape kCursorHideBit = 0x2000;
constexpr int kCursorStartLineShift = 8;
constexpr int kCursorLineMask = 0x1F;

constexpr bool CursorIsHidden(CursorShape shape) { return (shape & kCursorHideBit) != 0; }
constexpr int CursorStartLine(CursorShape shape) { return (shape >> kCursorStartLineShift) & kCursorLineMask; }
constexpr int CursorEndLine(CursorShape shape) { return shape & kCursorLineMask; }

constexpr CursorMode kCursorUnderline = 0;
constexpr CursorMode kCursorBlock = 1;
constexpr CursorMode kCursorHidden = 2;
constexpr CursorMode kCursorStartShape = 3;

constexpr CursorShape kColourUnderlineShape = 0x0607;
constexpr CursorShape kMonochromeUnderlineShape = 0x0C0D;
constexpr CursorShape kHiddenShape = kCursorHideBit;
constexpr std::uint8_t kMonochromeVideoMode = 7;
constexpr std::uint8_t kColourTextMode = 3;  // the mode every host starts in

class CursorShapeControl {
 public:
  explicit CursorShapeControl(Console& console);

  // Module initialisation: registers RestoreCursorAtExit, then records the start shape.
  void Initialise();

  bool IsMonochrome();
  void GetCursorShape(CursorShape& shape);
  void SetCursorShape(CursorShape shape);
  void SetCursorMode(CursorMode mode);
  void RestoreCursorAtExit();

  CursorShape StartupCursorShape = 0;

 private:
  Console& console_;
};

}  // namespace console
