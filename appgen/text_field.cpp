#include <algorithm>
#include <array>

#include "colours.h"
#include "generator.h"
#include "key_classes.h"
#include "key_codes.h"

namespace appgen {

namespace {

constexpr std::uint8_t kCaseDistance = 'a' - 'A';
constexpr std::uint8_t kWordStart = 0;
constexpr std::uint8_t kInsideWord = 1;

constexpr std::int16_t kHistoryEntries = 41;

// Entry n (1-based) holds the WordState in force when the n-th recorded code was read.
using KeystrokeHistory = std::array<std::uint8_t, kHistoryEntries>;

bool IsCapital(std::uint8_t code) { return code >= 'A' && code <= 'Z'; }
bool IsSmall(std::uint8_t code) { return code >= 'a' && code <= 'z'; }
bool IsSpaceOrPunctuation(std::uint8_t code) { return (code >= ' ' && code <= '/') || (code >= ':' && code <= '@'); }

std::uint8_t CapitalOf(std::uint8_t code) {
  return IsSmall(code) ? static_cast<std::uint8_t>(code - kCaseDistance) : code;
}
std::uint8_t SmallOf(std::uint8_t code) {
  return IsCapital(code) ? static_cast<std::uint8_t>(code + kCaseDistance) : code;
}

std::uint8_t& EntryOf(KeystrokeHistory& history, std::int16_t number) { return history[number - 1]; }

// Once every entry is in use the oldest is dropped, so Backspace keeps giving back
// the states of the latest codes, exactly as an endless history would.
void RecordKeystroke(KeystrokeHistory& history, std::int16_t& keyCount, std::uint8_t wordState) {
  if (keyCount >= kHistoryEntries) {
    std::shift_left(history.begin(), history.end(), 1);
    keyCount = kHistoryEntries - 1;
  }
  ++keyCount;
  EntryOf(history, keyCount) = wordState;
}

// Takes away the Backspace's own entry and gives back the state of the code before it.
void RestoreWordState(KeystrokeHistory& history, std::int16_t& keyCount, std::uint8_t& wordState) {
  --keyCount;
  if (keyCount >= 1) {
    wordState = EntryOf(history, keyCount);
    --keyCount;
  } else {
    wordState = kWordStart;
  }
}

void EraseBackward(Generator& generator, KeystrokeHistory& history, std::int16_t startCol) {
  RestoreWordState(history, generator.KeyCount, generator.WordState);
  console::Console& screen = generator.Screen;
  screen.GetCursorPos(generator.CursorCol, generator.CursorRow);
  if (generator.CursorCol == startCol) {
    generator.KeyCount = 1;
  } else {
    --generator.CursorCol;
  }
  screen.SetCursorPos(generator.CursorCol, generator.CursorRow);
  screen.SetColors(console::kDarkGrey, console::kBlack);
  screen.WriteChar(PlaceholderChar);
  screen.SetCursorPos(generator.CursorCol, generator.CursorRow);
}

// A capital at a word start, a small letter inside a word; the abbreviation takes capitals only.
void DrawLetter(Generator& generator, std::uint8_t letter) {
  const bool insideWord = generator.WordState == kInsideWord;
  std::uint8_t shown = insideWord ? SmallOf(letter) : CapitalOf(letter);
  std::uint8_t colour = insideWord ? console::kGreen : console::kLightGreen;
  generator.WordState = kInsideWord;
  if (generator.UpperOnly) {
    shown = CapitalOf(shown);
    colour = console::kLightGreen;
  }
  generator.Screen.SetColors(colour, console::kBlack);
  generator.Screen.WriteChar(shown);
}

// Digits, space and punctuation are drawn as typed and end the word.
void DrawWordBreak(Generator& generator, std::uint8_t code, std::uint8_t colour) {
  generator.Screen.SetColors(colour, console::kBlack);
  generator.Screen.WriteChar(code);
  generator.WordState = kWordStart;
}

void DrawTypedCode(Generator& generator, std::uint8_t code) {
  if (IsCapital(code) || IsSmall(code)) {
    DrawLetter(generator, code);
  } else if (IsDigit(code)) {
    DrawWordBreak(generator, code, console::kYellow);
  } else if (IsSpaceOrPunctuation(code)) {
    DrawWordBreak(generator, code, console::kDarkGrey);
  }
}

}  // namespace

void Generator::EditTextField(std::int16_t startCol, std::int16_t maxLen, std::int16_t nextCol, std::int16_t nextRow) {
  WordState = kWordStart;
  bool done = false;
  Screen.GetCursorPos(CursorCol, CursorRow);
  Screen.SetCursorPos(startCol, CursorRow);
  KeystrokeHistory history{};
  KeyCount = 0;
  while (!done) {
    LastKey = Screen.ReadKey();
    // Every code is recorded first, ignored ones too, so Backspace can step back over them.
    RecordKeystroke(history, KeyCount, WordState);
    if (LastKey == console::kKeyEnter) done = true;
    // Before Backspace and the full-field test: saving and leaving work in any state.
    if (IsSaveOrExitKey(LastKey)) {
      QuitRequested = true;
      CheckQuitKeys();
    }
    if (LastKey == console::kKeyBackspace) EraseBackward(*this, history, startCol);
    Screen.GetCursorPos(FieldPos, CursorRow);
    FieldPos = static_cast<std::int16_t>(FieldPos - startCol);
    if (FieldPos != maxLen) DrawTypedCode(*this, LastKey);
  }
  Screen.SetCursorPos(nextCol, nextRow);
}

}  // namespace appgen
