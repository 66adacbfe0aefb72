// Runs a console program as a BBS door: the drop file read, the link found (standard input
// and output, the BBS's socket, or a connection to the port it gives), the inbox made the
// current folder, and the program run on the door host.
#pragma once

#include <optional>
#include <string>

#include "console_host.h"

namespace console::door {

constexpr double kDefaultIdleMinutes = 10;

struct DoorCommand {
  const char* programName = "";
  Program run = nullptr;
  const char* note = nullptr;           // a line the caller reads before the program starts, or null
  std::optional<std::string> dropFile;  // door32.sys, or a folder that holds it
  std::string inbox = ".";
  std::optional<std::string> connect;  // PORT or HOST:PORT
  double idleMinutes = kDefaultIdleMinutes;
};

// The exit status for a program that did not end the process itself; 1, after one line on
// standard error (or, for a caller without ANSI, on the caller's screen), when the door
// cannot start.
int RunAsDoor(const DoorCommand& command);

}  // namespace console::door
