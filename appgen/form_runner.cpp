#include "generator.h"

namespace appgen {

// Placeholder until the form catalogue lands: names the file, then walks one field.
void Generator::RunForm(ApplicationKind kind) {
  static constexpr const char* kBaseNames[kKindCount] = {"ANSi.APP", "VGA.APP",  "RiP.APP", "CoDER.app",
                                                         "MoD.APP",  "CoUR.APP", "DiST.APP"};
  ApplicationFileName = kBaseNames[static_cast<int>(kind)];
  Screen.ClearScreen();
  for (;;) EditTextField(11, 21, 1, 5);
}

}  // namespace appgen
