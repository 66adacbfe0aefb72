// Runs a console program on the web page that loaded this module.
#pragma once

#include "console_host.h"

namespace console::browser {

// Runs the program on the page; it returns only when the program returns without
// ending itself, after telling the page the program has ended.
int RunInBrowser(Program program);

}  // namespace console::browser
