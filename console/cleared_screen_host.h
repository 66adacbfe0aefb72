// A host with no screen of its own to inherit starts a program as a PC does after a
// clear: the colour text mode, light grey on black, the cursor at the top left in the
// colour underline shape. The terminal, the window, the browser and the door start so;
// the scripted host sets its own.
#pragma once

#include "colours.h"
#include "console_host.h"
#include "cursor_shape.h"

namespace console {

constexpr CursorPosition kCursorAtStart{1, 1};
constexpr CursorShape kCursorShapeAtStart = kColourUnderlineShape;

class ClearedScreenHost : public ConsoleHost {
 public:
  std::uint8_t VideoMode() final { return kColourTextMode; }
  Attribute AttributeUnderCursor() final { return kLightGreyOnBlack; }
  CursorPosition CursorAtStart() final { return kCursorAtStart; }
  std::uint16_t ReadCursorShape() final { return kCursorShapeAtStart; }
};

}  // namespace console
