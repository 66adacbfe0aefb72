#include "generated/usage_text.h"
#include "generator.h"
#include "run_program.h"

int main(int argc, char** argv) { return launcher::RunProgram({"appgen", &appgen::RunAppgen, kUsageText}, argc, argv); }
