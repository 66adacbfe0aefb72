/*
 * Doubles byte 255 on the way out and strips telnet commands on the way in. The decoder takes one
 * byte at a time and keeps its place in state_, so a command split between two reads is still
 * recognised. Options and subnegotiations are skipped without an answer.
 */
#include "telnet.h"

#include "ascii_controls.h"

namespace console::door {

namespace {

constexpr std::uint8_t kInterpretAsCommand = 255;
constexpr std::uint8_t kSubnegotiationEnd = 240;
constexpr std::uint8_t kSubnegotiationBegin = 250;
constexpr std::uint8_t kFirstOptionVerb = 251;  // WILL, WONT, DO, DONT: 251 to 254

}  // namespace

std::string TelnetEscape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char byte : bytes) {
    out.push_back(byte);
    if (static_cast<std::uint8_t>(byte) == kInterpretAsCommand) out.push_back(byte);
  }
  return out;
}

void TelnetDecoder::Take(std::span<const std::uint8_t> bytes, std::string& data) {
  for (std::uint8_t byte : bytes) {
    switch (state_) {
      case State::Data: TakeData(byte, data); break;
      case State::AfterCarriageReturn:
        // The carriage return is already in `data`, so CR LF and CR NUL both come out as a lone
        // CR. The state is reset first because TakeData may set a new one.
        state_ = State::Data;
        if (byte != ascii::kNul && byte != ascii::kLineFeed) TakeData(byte, data);
        break;
      case State::Command: TakeCommand(byte, data); break;
      case State::Option: state_ = State::Data; break;
      case State::Subnegotiation:
        if (byte == kInterpretAsCommand) state_ = State::SubnegotiationCommand;
        break;
      case State::SubnegotiationCommand:
        // Only 255 240 ends the string; a doubled 255 inside it carries on.
        state_ = byte == kSubnegotiationEnd ? State::Data : State::Subnegotiation;
        break;
    }
  }
}

void TelnetDecoder::TakeData(std::uint8_t byte, std::string& data) {
  if (byte == kInterpretAsCommand) {
    state_ = State::Command;
    return;
  }
  data.push_back(static_cast<char>(byte));
  if (byte == ascii::kCarriageReturn) state_ = State::AfterCarriageReturn;
}

// IAC IAC is a data byte 255; the option verbs take one byte more, SB a whole string;
// every other command (NOP, AYT, GA, BRK, ...) is dropped.
void TelnetDecoder::TakeCommand(std::uint8_t byte, std::string& data) {
  state_ = State::Data;
  // Tested before the verbs, since 255 is also at least kFirstOptionVerb.
  if (byte == kInterpretAsCommand)
    data.push_back(static_cast<char>(byte));
  else if (byte >= kFirstOptionVerb)
    state_ = State::Option;
  else if (byte == kSubnegotiationBegin)
    state_ = State::Subnegotiation;
}

}  // namespace console::door
