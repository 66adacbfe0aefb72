/*
 * Builds a Scroller on the host and runs it until exit.
 */
#include "widescroll.h"

#include "scroller.h"

namespace widescroll {

void RunWidescroll(console::ConsoleHost& host) {
  Scroller scroller(host);
  scroller.Run();
}

}  // namespace widescroll
