#include "generator.h"

namespace appgen {

// Placeholder until the kind menu lands: Enter opens the ANSi form, Esc leaves.
void Generator::RunKindMenu() {
  MenuRow = 18;
  do {
    LastKey = Screen.ReadKey();
    if (LastKey == 13) RunForm(ApplicationKind::ANSi);
  } while (LastKey != 27);
}

void Generator::DrawMenuItem(std::int16_t) {}

void Generator::UnhighlightMenuItem(std::int16_t) {}

}  // namespace appgen
