/*
 * Hands RunWidescroll to the launcher with its name and usage text.
 */
#include "generated/usage_text.h"
#include "run_program.h"
#include "widescroll.h"

int main(int argc, char** argv) {
  return launcher::RunProgram({"widescroll", &widescroll::RunWidescroll, kUsageText}, argc, argv);
}
