/*
 * Translates cursor modes into scan-line shapes for the host and restores the shape found at start
 * through the console's exit list. Initialise must follow InitConsole, which would otherwise drop
 * the registration, and must precede any change of shape, or the changed one would be recorded as
 * the start shape.
 */
#include "cursor_shape.h"

namespace console {

namespace {

constexpr int kColourBottomLine = 7;
constexpr int kMonochromeBottomLine = 13;

// The exit list keeps a plain function and a pointer, so the control must still exist when the
// program ends.
void RunRestoreCursorAtExit(void* context) { static_cast<CursorShapeControl*>(context)->RestoreCursorAtExit(); }

}  // namespace

CursorShapeControl::CursorShapeControl(Console& console) : console_(console) {}

void CursorShapeControl::Initialise() {
  // The exit list runs the procedures registered before this one after it, so the
  // chain goes on without a link of our own.
  console_.AddExitProcedure(ExitProcedure{&RunRestoreCursorAtExit, this});
  GetCursorShape(StartupCursorShape);
}

bool CursorShapeControl::IsMonochrome() { return console_.Host().VideoMode() == kMonochromeVideoMode; }

void CursorShapeControl::GetCursorShape(CursorShape& shape) {
  const CursorShape read = console_.Host().ReadCursorShape();
  // Monochrome cells are taller, so 0x0607 is read there as 0x0C0D, the underline at their bottom.
  shape = (read == kColourUnderlineShape && IsMonochrome()) ? kMonochromeUnderlineShape : read;
}

void CursorShapeControl::SetCursorShape(CursorShape shape) { console_.Host().SetCursorShape(shape); }

void CursorShapeControl::SetCursorMode(CursorMode mode) {
  const int bottom = IsMonochrome() ? kMonochromeBottomLine : kColourBottomLine;
  switch (mode) {
    // In colour 6 * 256 + 7 is 0x0607; in monochrome 12 * 256 + 13 is 0x0C0D.
    case kCursorUnderline: SetCursorShape(static_cast<CursorShape>((bottom - 1) * 256 + bottom)); break;
    // A high byte of 0 starts the block at the top line.
    case kCursorBlock: SetCursorShape(static_cast<CursorShape>(bottom)); break;
    case kCursorHidden: SetCursorShape(kHiddenShape); break;
    case kCursorStartShape: SetCursorShape(StartupCursorShape); break;
    default: break;
  }
}

void CursorShapeControl::RestoreCursorAtExit() { SetCursorMode(kCursorStartShape); }

}  // namespace console
