// Servers made for callers, run by tests on loopback only: a free port, a connection to one,
// and Debian's openbsd-inetd on a port of its own with a configuration of its own, one door
// process per caller with the socket as its standard input and output.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// A 127.0.0.1 port nobody listens on now.
int FreeLoopbackPort();
// A connection to 127.0.0.1:port, or -1.
int ConnectToLoopback(int port);
// The user the test runs as, for the servers' configurations.
std::string CurrentUser();

class PrivateInetd {
 public:
  // `program` with `arguments` for each caller; its configuration and log in `folder`.
  PrivateInetd(const std::filesystem::path& folder, const std::string& program,
               const std::vector<std::string>& arguments);
  ~PrivateInetd();
  PrivateInetd(const PrivateInetd&) = delete;
  PrivateInetd& operator=(const PrivateInetd&) = delete;

  bool Listening() const { return listening_; }
  int Port() const { return port_; }
  // Every door it started has ended.
  bool Idle() const;

 private:
  int port_;
  pid_t pid_ = -1;
  bool listening_ = false;
};

}  // namespace testing_support
