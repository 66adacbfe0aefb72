#include "run_program.h"
#include "usage_text.h"
#include "widescroll.h"

int main(int argc, char** argv) {
  return launcher::RunProgram({"widescroll", &widescroll::RunWidescroll, kUsageText}, argc, argv);
}
