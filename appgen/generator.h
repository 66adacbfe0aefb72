// appgen, the application form generator: the program's state and its procedures.
// The procedures live in one file each, named after their job.
#pragma once

#include <cstdint>

#include "console.h"
#include "cursor_shape.h"
#include "short_text.h"

namespace appgen {

// In the order of the kind menu. A new kind is a name here, its row in the form
// catalogue and its picture; Count, last, is not a kind but how many there are.
enum class ApplicationKind : std::uint8_t { ANSi, VGA, RiP, CoDER, MoD, Courier, DiST, Count };
constexpr int kKindCount = static_cast<int>(ApplicationKind::Count);

// The kind menu lists the kinds in their order, one a row.
constexpr std::int16_t kFirstMenuRow = 18;
constexpr std::int16_t kLastMenuRow = kFirstMenuRow + kKindCount - 1;
constexpr std::int16_t MenuRowOf(ApplicationKind kind) {
  return static_cast<std::int16_t>(kFirstMenuRow + static_cast<int>(kind));
}
constexpr ApplicationKind KindOfMenuRow(std::int16_t row) { return static_cast<ApplicationKind>(row - kFirstMenuRow); }

constexpr std::uint8_t PlaceholderChar = 249;
constexpr std::size_t kFileNameLength = 12;

class Generator {
 public:
  explicit Generator(console::ConsoleHost& host);

  // Program start and end (generator.cpp).
  [[noreturn]] void Run();

  // The kind menu and the exit screen (kind_menu.cpp, exit_screen.cpp).
  void RunKindMenu();
  void DrawMenuItem(std::int16_t row);
  void UnhighlightMenuItem(std::int16_t row);
  [[noreturn]] void ShowExitScreen();

  // The field editors (text_field.cpp, phone_field.cpp, quit_keys.cpp).
  void EditTextField(std::int16_t startCol, std::int16_t maxLen, std::int16_t nextCol, std::int16_t nextRow);
  void EditPhoneField(std::int16_t startCol, std::int16_t nextCol, std::int16_t nextRow);
  void CheckQuitKeys();

  // The form of one kind (form_runner.cpp).
  [[noreturn]] void RunForm(ApplicationKind kind);

  // Saving (application_file.cpp).
  void BuildFileName(std::int16_t col, std::int16_t row);
  [[noreturn]] void SaveApplication();

  console::Console Screen;
  console::CursorShapeControl Cursor;

  // The generator globals, zero when the program's own code starts.
  std::uint8_t LastKey = 0;
  std::int16_t MenuRow = 0;
  std::int16_t CursorCol = 0;
  std::int16_t CursorRow = 0;
  std::int16_t FieldPos = 0;
  std::int16_t KeyCount = 0;
  std::uint8_t WordState = 0;
  bool QuitRequested = false;  // a save or exit key was read
  bool UpperOnly = false;      // the field takes capitals only
  ShortText<kFileNameLength> ApplicationFileName;
};

// The whole program on a host; it ends the process through the host.
[[noreturn]] void RunAppgen(console::ConsoleHost& host);

}  // namespace appgen
