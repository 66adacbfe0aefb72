#include "generated/usage_text.h"
#include "generator.h"
#include "run_program.h"

namespace {

// SyncTERM and clients like it take Ctrl-S for their own menu; Alt-S reaches the door.
constexpr const char* kDoorNote = "Save your application with Alt-S (or Alt-R). Press a key to begin.";

}  // namespace

int main(int argc, char** argv) {
  return launcher::RunProgram({"appgen", &appgen::RunAppgen, kUsageText, kDoorNote}, argc, argv);
}
