/*
 * Edits a phone number directly on the screen, keeping no copy of the digits. The row is the one
 * the cursor is already on; the separators' columns follow from startCol. Each accepted key draws
 * or erases a digit, then the cursor is moved off any separator, until Enter leaves the field,
 * even with the number incomplete.
 */
#include "colours.h"
#include "generator.h"
#include "key_classes.h"
#include "key_codes.h"
#include "phone_field_layout.h"

namespace appgen {

namespace {

struct PhoneColumns {
  std::int16_t start;
  std::int16_t firstSeparator;
  std::int16_t secondSeparator;
  std::int16_t closing;
};

// From column 12 the separators are at 15 and 19, the digits at 12 to 14, 16 to 18 and 20 to 23,
// and the closing cell at 24.
PhoneColumns ColumnsFrom(std::int16_t startCol) {
  return PhoneColumns{startCol, static_cast<std::int16_t>(startCol + kFirstSeparatorOffset),
                      static_cast<std::int16_t>(startCol + kSecondSeparatorOffset),
                      static_cast<std::int16_t>(startCol + kClosingOffset)};
}

bool IsAccepted(std::uint8_t code) {
  return code == console::kKeyBackspace || code == console::kKeyEnter || IsDigit(code);
}

// Every other code is dropped without a trace; the save and exit keys never come back.
void ReadAcceptedKey(Generator& generator) {
  for (;;) {
    generator.LastKey = generator.Screen.ReadKey();
    if (IsSaveOrExitKey(generator.LastKey)) {
      generator.QuitRequested = true;
      generator.CheckQuitKeys();
    }
    if (IsAccepted(generator.LastKey)) return;
  }
}

// One digit cell back, over a separator, never past the first cell; that cell becomes empty.
void EraseBackward(Generator& generator, const PhoneColumns& columns) {
  console::Console& screen = generator.Screen;
  std::int16_t& col = generator.CursorCol;
  screen.GetCursorPos(col, generator.CursorRow);
  // With start 12, column 12 goes to 13 and back to 12, so the first cell is erased again; 16 goes
  // through 15 to 14, and 20 through 19 to 18.
  if (col == columns.start) ++col;
  if (col == columns.firstSeparator + 1) --col;
  if (col == columns.secondSeparator + 1) --col;
  --col;
  screen.SetCursorPos(col, generator.CursorRow);
  screen.SetColors(console::kDarkGrey, console::kBlack);
  screen.WriteChar(PlaceholderChar);
  // Writing the placeholder moves the cursor on, so it is put back for the next digit.
  screen.SetCursorPos(col, generator.CursorRow);
}

// After the third digit of a field at 12 the cursor stands on 15 and moves to 16, leaving the
// separator untouched.
void StepOverSeparator(Generator& generator, const PhoneColumns& columns) {
  std::int16_t& col = generator.CursorCol;
  generator.Screen.GetCursorPos(col, generator.CursorRow);
  if (col != columns.firstSeparator && col != columns.secondSeparator) return;
  ++col;
  generator.Screen.GotoXY(static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(generator.CursorRow));
}

}  // namespace

void Generator::EditPhoneField(std::int16_t startCol, std::int16_t nextCol, std::int16_t nextRow) {
  Screen.GetCursorPos(CursorCol, CursorRow);
  Screen.SetCursorPos(startCol, CursorRow);
  const PhoneColumns columns = ColumnsFrom(startCol);
  do {
    ReadAcceptedKey(*this);
    Screen.GetCursorPos(CursorCol, CursorRow);
    // On the closing cell all ten digits are in, and a further one is ignored.
    if (IsDigit(LastKey) && CursorCol != columns.closing) {
      Screen.SetColors(console::kYellow, console::kBlack);
      Screen.WriteChar(LastKey);
    }
    if (LastKey == console::kKeyBackspace) EraseBackward(*this, columns);
    StepOverSeparator(*this, columns);
  } while (LastKey != console::kKeyEnter);
  Screen.SetCursorPos(nextCol, nextRow);
}

}  // namespace appgen
