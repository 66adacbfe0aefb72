#include "door_link.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <span>

#include "write_all.h"

namespace console::door {

namespace {

constexpr std::size_t kReadChunk = 1024;

// A picture after the first is a write while the last one's acknowledgement may still be
// held back (delayed ACK, 40 ms on Linux), and Nagle's algorithm would hold it that long:
// over TCP it goes at once. On anything but a TCP socket this fails, and nothing is lost.
void SendAtOnce(int fd) {
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

DoorLink::DoorLink(int in, int out, LinkKind kind) : in_(in), out_(out), kind_(kind) {}

int DoorLink::Open() {
  SendAtOnce(out_);
  if (::isatty(in_) != 0) {
    if (const int error = raw_.Enter(in_)) return error;
    tty_ = true;
  }
  if (kind_ == LinkKind::TelnetServer && !posix::WriteAll(out_, kServerOptions)) return errno != 0 ? errno : EIO;
  return 0;
}

void DoorLink::Restore() {
  if (!tty_) return;
  raw_.Restore();
  tty_ = false;
}

const termios* DoorLink::FoundSettings() const { return tty_ ? &raw_.Found() : nullptr; }

bool DoorLink::Write(std::string_view bytes) {
  if (lost_) return false;
  const bool written =
      kind_ == LinkKind::Stream ? posix::WriteAll(out_, bytes) : posix::WriteAll(out_, TelnetEscape(bytes));
  lost_ = !written;
  return written;
}

bool DoorLink::Read(std::string& data) {
  if (lost_) return false;
  std::array<std::uint8_t, kReadChunk> bytes{};
  const ssize_t count = ::read(in_, bytes.data(), bytes.size());
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (count <= 0) {
    lost_ = true;
    return false;
  }
  const std::span<const std::uint8_t> got(bytes.data(), static_cast<std::size_t>(count));
  if (kind_ == LinkKind::Stream)
    data.append(reinterpret_cast<const char*>(got.data()), got.size());
  else
    telnet_.Take(got, data);
  return true;
}

}  // namespace console::door
