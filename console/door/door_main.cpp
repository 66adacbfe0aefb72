#include "door_main.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "door_host.h"
#include "drop_file.h"

namespace console::door {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr double kMillisecondsPerMinute = 60'000;
constexpr std::string_view kNoAnsiLine =
    "This door draws its screens in ANSI colour; set your terminal to ANSI and come back.\r\n";

// The door's link, however it came.
struct Link {
  int in = STDIN_FILENO;
  int out = STDOUT_FILENO;
  LinkKind kind = LinkKind::Stream;
};

bool IsSocket(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

// A port alone is on this machine, where the BBS that gave it listens; an IPv6 host is
// written in brackets, as in a URL.
int Connect(const std::string& address, std::string& error) {
  const std::size_t colon = address.rfind(':');
  std::string host = colon == std::string::npos ? kLoopback : address.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);  // [::1]
  const std::string port = colon == std::string::npos ? address : address.substr(colon + 1);
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int failure = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); failure != 0) {
    error = "cannot find " + address + ": " + ::gai_strerror(failure);
    return -1;
  }
  int fd = -1;
  int lastError = 0;
  for (addrinfo* candidate = found; candidate != nullptr && fd < 0; candidate = candidate->ai_next) {
    fd = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC, candidate->ai_protocol);
    if (fd >= 0 && ::connect(fd, candidate->ai_addr, candidate->ai_addrlen) != 0) {
      lastError = errno;
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) error = "cannot connect to " + address + ": " + std::strerror(lastError);
  return fd;
}

// Standard input and output: telnet when it is a socket that came with no drop file, since
// then the door is the telnet server itself (inetd started it for the caller).
Link StandardLink(bool fromDropFile) {
  Link link;
  if (!fromDropFile && IsSocket(STDIN_FILENO)) link.kind = LinkKind::TelnetServer;
  return link;
}

std::optional<Link> FindLink(const DoorCommand& command, const std::optional<DropFile>& drop, std::string& error) {
  if (command.connect) {
    const int fd = Connect(*command.connect, error);
    if (fd < 0) return std::nullopt;
    return Link{fd, fd, LinkKind::Stream};
  }
  if (!drop || drop->comm == CommType::Local) return StandardLink(drop.has_value());
  if (drop->comm == CommType::Serial) {
    error = "the drop file gives a serial line (comm type 1); this door runs over telnet or standard input and output";
    return std::nullopt;
  }
  // 0 and -1 are what BBSes write when they pass no socket; 0 is standard input besides.
  // A BBS that passes none but runs its doors on a pty (ENiGMA½'s stdio doors) gives the
  // caller on that tty.
  const bool noSocketPassed = drop->handle <= 0;
  if (noSocketPassed && ::isatty(STDIN_FILENO) == 1) return StandardLink(true);
  if (noSocketPassed || !IsSocket(drop->handle)) {
    error = "the drop file's socket handle " + std::to_string(drop->handle) +
            " is no open socket of this process; a BBS that passes no socket gives its port with --connect";
    return std::nullopt;
  }
  return Link{drop->handle, drop->handle, LinkKind::Telnet};
}

int Refuse(const DoorCommand& command, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", command.programName, why.c_str());
  return kCannotStartStatus;
}

ansi::Milliseconds Minutes(double minutes) { return static_cast<ansi::Milliseconds>(minutes * kMillisecondsPerMinute); }

DoorSettings SettingsFor(const DoorCommand& command, const std::optional<DropFile>& drop) {
  DoorSettings settings;
  settings.idleLimit = Minutes(command.idleMinutes);
  settings.note = command.note;
  if (drop) {
    settings.caller = Caller{drop->alias, drop->realName, drop->node};
    settings.timeLeft = Minutes(drop->minutesLeft);
  }
  return settings;
}

}  // namespace

int RunAsDoor(const DoorCommand& command) {
  std::optional<DropFile> drop;
  if (command.dropFile) {
    DropFileResult read = ReadDropFile(*command.dropFile);
    if (!read.drop) return Refuse(command, read.error);
    drop = read.drop;
  }
  if (::chdir(command.inbox.c_str()) != 0)
    return Refuse(command, "cannot work in the inbox " + command.inbox + ": " + std::strerror(errno));
  std::string error;
  const std::optional<Link> found = FindLink(command, drop, error);
  if (!found) return Refuse(command, error);
  DoorLink link(found->in, found->out, found->kind);
  if (drop && !drop->ansi) {
    link.Write(kNoAnsiLine);
    return kCannotStartStatus;
  }
  DoorHost host(link, SettingsFor(command, drop));
  if (const int failure = host.Start())
    return Refuse(command, std::string("cannot start on its link: ") + std::strerror(failure));
  command.run(host);
  host.Release();
  return 0;
}

}  // namespace console::door
