// The drop file a BBS writes for its door: door32.sys, eleven lines in CP437. The door takes
// from it the link (local, or a telnet socket passed down as a descriptor), the caller's alias
// and real name, the minutes left, the emulation and the node number.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace console::door {

// clang-format off
enum class CommType {
  Local = 0,   // the door's standard input and output
  Serial = 1,  // a COM port: not a link this door can use
  Telnet = 2,  // a socket, its handle on the second line
};
// clang-format on

struct DropFile {
  CommType comm = CommType::Local;
  int handle = -1;       // the socket's descriptor, as the BBS wrote it; not checked here
  std::string realName;  // CP437, as written
  std::string alias;     // CP437, as written
  int minutesLeft = 0;
  bool ansi = false;  // the caller's emulation shows ANSI
  int node = 0;
};

struct DropFileResult {
  std::optional<DropFile> drop;
  std::string error;  // what is wrong with the text, when there is no drop
};

// The text of a door32.sys, lines ending in CR LF or LF.
DropFileResult ParseDoor32(std::string_view text);

// Reads the file at `path`; a folder is taken to hold the drop file, door32.sys or DOOR32.SYS.
DropFileResult ReadDropFile(const std::string& path);

}  // namespace console::door
