// The modes switched on while a program has the terminal, each with the bytes that
// switch it off again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace console::terminal {

// Every mode switched on pushes its own undo; the way out runs them in reverse.
class ModeList {
 public:
  // Records a mode; returns `enter` for the caller to send.
  std::string_view Switch(std::string_view enter, std::string_view leave);
  // The bytes that switch every mode off, the last one switched on first.
  std::string LeaveAll() const;
  // The bytes that switch every mode on again, in the order they were first switched.
  std::string EnterAll() const;
  void Clear() { modes_.clear(); }

 private:
  struct Mode {
    std::string enter;
    std::string leave;
  };
  std::vector<Mode> modes_;
};

}  // namespace console::terminal
