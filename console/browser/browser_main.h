// Runs a console program on the web page that loaded this module.
#pragma once

#include "console_host.h"

namespace console::browser {

// Runs the program on the page's host. It never returns: a program ends itself, and one
// that returns is ended with status 0, so the page always learns of the end.
int RunInBrowser(Program program);

}  // namespace console::browser
