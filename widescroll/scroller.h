// The scroller: one of nine windows onto the wide picture on screen, stepped by keys.
#pragma once

#include <cstdint>

#include "console.h"
#include "cursor_shape.h"

namespace widescroll {

constexpr std::int16_t kFirstWindow = 0;
constexpr std::int16_t kLastWindow = 8;

class Scroller {
 public:
  explicit Scroller(console::ConsoleHost& host);

  // Start, then the key loop until Esc; ends the program.
  [[noreturn]] void Run();

  console::Console Screen;
  console::CursorShapeControl Cursor;
  std::int16_t WindowIndex = 0;  // the window on screen between keys

 private:
  void Start();
  void ActOnKey(std::uint8_t code);
  void KeepWindowInRange();
  void Beep();
  void ShowWindow();
  [[noreturn]] void Leave();
};

}  // namespace widescroll
