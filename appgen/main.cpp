#include "generator.h"
#include "terminal_main.h"

int main() { return console::terminal::RunOnTerminal("appgen", &appgen::RunAppgen); }
