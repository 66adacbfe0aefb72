/*
 * Finds a loopback port, connects to it, and runs inetd on it as a child process. The constructor
 * picks the port, writes a one-line configuration, forks and execs the server, then polls with
 * real connections until one succeeds. The process id from the fork ties the rest together: the
 * destructor signals and reaps that process, and Idle looks up its children.
 */
#include "loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>

#include "await_condition.h"

namespace testing_support {

namespace {

constexpr const char* kInetd = "/usr/sbin/inetd";
// A busy machine is slow, not stuck.
constexpr auto kListenBound = std::chrono::seconds(60);

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

}  // namespace

int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Port 0 lets the kernel choose; getsockname then tells which port it was, and closing the
  // socket frees it for a server to bind.
  sockaddr_in address = Loopback(0);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

int ConnectToLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = Loopback(port);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  ::close(fd);
  return -1;
}

std::string CurrentUser() { return ::getpwuid(::geteuid())->pw_name; }

PrivateInetd::PrivateInetd(const std::filesystem::path& folder, const std::string& program,
                           const std::vector<std::string>& arguments)
    : port_(FreeLoopbackPort()) {
  const std::string config = (folder / "inetd.conf").string();
  const std::string log = (folder / "inetd.log").string();
  {
    std::ofstream out(config);
    // The program's file name follows its path because inetd takes the argument list from argv[0]
    // on.
    out << "127.0.0.1:" << port_ << " stream tcp nowait.1000 " << CurrentUser() << " " << program << " "
        << std::filesystem::path(program).filename().string();
    for (const std::string& argument : arguments) out << " " << argument;
    out << "\n";
  }
  pid_ = ::fork();
  // The child goes on only to redirect its streams and exec; _exit is reached when exec fails, and
  // skips the exit handlers inherited from the test.
  if (pid_ == 0) {
    const int none = ::open("/dev/null", O_RDWR);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(none, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    ::execl(kInetd, kInetd, "-d", "-i", "-R", "1000", config.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  listening_ = pid_ > 0 && AwaitCondition(
                               [&] {
                                 // The probe that succeeds is a caller like any other to inetd, so
                                 // it is closed at once.
                                 const int fd = ConnectToLoopback(port_);
                                 if (fd >= 0) ::close(fd);
                                 return fd >= 0;
                               },
                               kListenBound);
}

PrivateInetd::~PrivateInetd() {
  // After a failed fork the id is -1, and kill with -1 would signal every process the user may
  // signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

bool PrivateInetd::Idle() const {
  std::ifstream children("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children");
  std::string any;
  // The kernel lists the child process ids as words, so failing to read even one means none are
  // left.
  return !(children >> any);
}

}  // namespace testing_support
