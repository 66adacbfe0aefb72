/*
 * Stores on and off bytes in pairs, so modes can be undone backwards or replayed.
 */
#include "terminal_modes.h"

namespace console::terminal {

std::string_view ModeList::Switch(std::string_view enter, std::string_view leave) {
  modes_.push_back(Mode{std::string(enter), std::string(leave)});
  // Points into the stored copy, so use it before the next Switch or Clear.
  return modes_.back().enter;
}

std::string ModeList::LeaveAll() const {
  std::string out;
  for (auto mode = modes_.rbegin(); mode != modes_.rend(); ++mode) out += mode->leave;
  return out;
}

std::string ModeList::EnterAll() const {
  std::string out;
  for (const Mode& mode : modes_) out += mode.enter;
  return out;
}

}  // namespace console::terminal
