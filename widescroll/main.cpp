#include "terminal_main.h"
#include "widescroll.h"

int main() { return console::terminal::RunOnTerminal("widescroll", &widescroll::RunWidescroll); }
