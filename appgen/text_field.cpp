#include "generator.h"

namespace appgen {

// Placeholder until the text field editor lands: reads keys up to Enter.
void Generator::EditTextField(std::int16_t, std::int16_t, std::int16_t nextCol, std::int16_t nextRow) {
  do {
    LastKey = Screen.ReadKey();
    if (LastKey == 19 || LastKey == 27 || LastKey == 31) {
      QuitRequested = 1;
      CheckQuitKeys();
    }
  } while (LastKey != 13);
  Screen.SetCursorPos(nextCol, nextRow);
}

}  // namespace appgen
