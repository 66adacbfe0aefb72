#include "generator.h"
#include "run_program.h"
#include "usage_text.h"

int main(int argc, char** argv) { return launcher::RunProgram({"appgen", &appgen::RunAppgen, kUsageText}, argc, argv); }
