/*
 * Lets the user pick a kind with the arrow keys and opens its form on Enter. MenuRow holds the
 * highlighted screen row, from which the kind and its label are derived. Enter does not come back
 * from RunForm, so RunKindMenu returns only on Esc.
 */
#include "pictures/kind_menu.h"

#include <string_view>

#include "colours.h"
#include "form_catalogue.h"
#include "generator.h"
#include "key_codes.h"

namespace appgen {

namespace {

constexpr std::uint8_t kLabelColumn = 26;
constexpr std::string_view kBlankLabel = "            ";

constexpr std::uint8_t kHighlightForeground = console::kWhite;
constexpr std::uint8_t kHighlightBackground = console::kGreen;
constexpr std::uint8_t kPlainForeground = console::kLightGrey;
constexpr std::uint8_t kPlainBackground = console::kBlack;

bool IsMenuRow(std::int16_t row) { return row >= kFirstMenuRow && row <= kLastMenuRow; }

// One row up or down, wrapping round at both ends.
std::int16_t NextMenuRow(std::int16_t row, bool up) {
  // The seven kinds fill rows 18 to 24, so Up from 18 gives 24 and Down from 24 gives 18.
  if (up) return row == kFirstMenuRow ? kLastMenuRow : static_cast<std::int16_t>(row - 1);
  return row == kLastMenuRow ? kFirstMenuRow : static_cast<std::int16_t>(row + 1);
}

}  // namespace

void Generator::RunKindMenu() {
  Cursor.SetCursorMode(console::kCursorHidden);
  Screen.ClearScreen();
  console::DrawCrunchedImage(KindMenuPicture.bytes, Screen.VisiblePage, KindMenuPicture.length);
  MenuRow = kFirstMenuRow;  // the picture shows this row highlighted already
  do {
    LastKey = Screen.ReadKey();
    if (LastKey == console::kKeyEnter) {
      // The cursor was hidden for the menu; the fields need it visible.
      Cursor.SetCursorMode(console::kCursorStartShape);
      RunForm(KindOfMenuRow(MenuRow));
    } else if (LastKey == console::kScanUp || LastKey == console::kScanDown) {
      UnhighlightMenuItem(MenuRow);
      MenuRow = NextMenuRow(MenuRow, LastKey == console::kScanUp);
      // Set after the old row is redrawn, because that leaves the plain colours in force.
      Screen.SetColors(kHighlightForeground, kHighlightBackground);
      DrawMenuItem(MenuRow);
    }
  } while (LastKey != console::kKeyEnter && LastKey != console::kKeyEscape);
}

// Draws the label in the colours in force, then restores the plain ones. A row outside the menu
// has no catalogue entry and writes no label.
void Generator::DrawMenuItem(std::int16_t row) {
  Screen.GotoXY(kLabelColumn, static_cast<std::uint8_t>(row));
  if (IsMenuRow(row)) Screen.WriteText(FormOf(KindOfMenuRow(row)).menuLabel);
  Screen.SetColors(kPlainForeground, kPlainBackground);
}

void Generator::UnhighlightMenuItem(std::int16_t row) {
  Screen.GotoXY(kLabelColumn, static_cast<std::uint8_t>(row));
  Screen.WriteText(kBlankLabel);
  Screen.SetColors(kPlainForeground, kPlainBackground);
  Screen.GotoXY(kLabelColumn, static_cast<std::uint8_t>(row));
  DrawMenuItem(row);
}

}  // namespace appgen
