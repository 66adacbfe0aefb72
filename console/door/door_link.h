// The door's byte stream to the caller: standard input and output (a pipe, a socket or a
// tty), a socket handed down by the BBS, or one the door connected itself. On telnet,
// 255 goes out doubled and the commands come out of what is read; on a tty, raw mode for
// as long as the door runs. A write or read that fails means the caller has gone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "raw_mode.h"
#include "telnet.h"

namespace console::door {

// clang-format off
enum class LinkKind {
  Stream,  // bytes as they are: a pipe, a tty, a BBS's socket that carries no telnet
  Telnet,  // telnet under a BBS, which has set the options
  TelnetServer,  // telnet straight from the caller (inetd): the door asks for the options itself
};
// clang-format on

class DoorLink {
 public:
  // `in` and `out` may be one descriptor; the link does not close them.
  DoorLink(int in, int out, LinkKind kind);
  DoorLink(const DoorLink&) = delete;
  DoorLink& operator=(const DoorLink&) = delete;
  ~DoorLink() { Restore(); }

  // Raw mode where the input is a tty, and the telnet options a server asks for.
  // Returns 0 or the errno of a failure.
  int Open();
  // The tty as it was found.
  void Restore();
  // Raw mode's settings found, for a fatal signal's way out; null without a tty.
  const termios* FoundSettings() const;

  int InputFd() const { return in_; }
  // All of `bytes` to the caller; false once the caller has gone.
  bool Write(std::string_view bytes);
  // One read's data appended to `data`, without blocking past what poll has seen; false
  // once the caller has gone (the end of input or a failed read).
  bool Read(std::string& data);
  bool Lost() const { return lost_; }

 private:
  int in_;
  int out_;
  LinkKind kind_;
  bool tty_ = false;
  bool lost_ = false;
  posix::RawMode raw_;
  TelnetDecoder telnet_;
};

}  // namespace console::door
