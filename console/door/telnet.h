// Telnet on the door's socket: byte 255 is the interpret-as-command byte, so a glyph 255
// goes out doubled, and the commands and subnegotiations a client or the BBS sends are
// taken out of what the door reads. The door answers no option: whatever the BBS set
// stays set. Only a door that is the telnet server itself (started by inetd) asks for
// the options a full-screen program needs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace console::door {

// The server's side of a character-at-a-time session: it echoes (so the client does not),
// no go-ahead either way, and eight-bit bytes both ways, for CP437.
constexpr char kServerOptionBytes[] =
    "\xff\xfb\x01"   // WILL ECHO
    "\xff\xfb\x03"   // WILL SUPPRESS-GO-AHEAD
    "\xff\xfd\x03"   // DO SUPPRESS-GO-AHEAD
    "\xff\xfb\x00"   // WILL BINARY
    "\xff\xfd\x00";  // DO BINARY
// Sized by the array: BINARY is option 0, where a C string would end.
constexpr std::string_view kServerOptions(kServerOptionBytes, sizeof kServerOptionBytes - 1);

// Bytes for a telnet socket: every 255 doubled.
std::string TelnetEscape(std::string_view bytes);

// The data in what a telnet peer sends. CR NUL and CR LF, the network's two ways to
// send Enter, come out as CR alone.
class TelnetDecoder {
 public:
  // Appends the data bytes among `bytes` to `data`; a command cut between two reads is
  // finished in the next.
  void Take(std::span<const std::uint8_t> bytes, std::string& data);

 private:
  // clang-format off
  enum class State : std::uint8_t {
    Data,
    AfterCarriageReturn,  // a NUL or LF now is part of the Enter
    Command,              // after IAC
    Option,               // after IAC WILL, WONT, DO or DONT: the option's byte
    Subnegotiation,       // after IAC SB, up to IAC SE
    SubnegotiationCommand // after IAC inside it
  };
  // clang-format on
  void TakeData(std::uint8_t byte, std::string& data);
  void TakeCommand(std::uint8_t byte, std::string& data);

  State state_ = State::Data;
};

}  // namespace console::door
