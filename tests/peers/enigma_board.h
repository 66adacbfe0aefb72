// ENiGMA½, a real BBS, as a test peer: its configuration made in a folder of the test's from
// the templates in enigma/, its telnet server on a free loopback port, one caller in its
// user base, and a doors menu that runs appgen and widescroll over both of its links (a pty
// for `io: stdio`, a port the door connects to for `io: socket`).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace peers {

struct BoardCaller {
  std::string alias;
  std::string password;
  std::string realName;
};

struct BoardDoors {
  std::string appgen;
  std::string widescroll;
};

// The doors menu's commands, as the menu template names them.
inline constexpr const char* kAppgenOverStdio = "APPGEN";
inline constexpr const char* kAppgenOverSocket = "APPGENSOCKET";
inline constexpr const char* kWidescrollOverStdio = "WIDESCROLL";
inline constexpr const char* kWidescrollOverSocket = "WIDESCROLLSOCKET";

class EnigmaBoard {
 public:
  // Writes the configuration into `folder`, adds the caller and starts the board; returns
  // once it listens. Throws std::runtime_error, with the board's output, when it does not.
  EnigmaBoard(const std::filesystem::path& folder, const BoardCaller& caller, const BoardDoors& doors);
  ~EnigmaBoard();  // stops the board and everything it started
  EnigmaBoard(const EnigmaBoard&) = delete;
  EnigmaBoard& operator=(const EnigmaBoard&) = delete;

  int Port() const { return port_; }
  const std::filesystem::path& Inbox() const { return inbox_; }
  // How many door runs its log has seen end.
  int DoorsEnded() const;
  // Its log and output so far, for failure messages.
  std::string Story() const;

 private:
  void WriteConfiguration(const BoardDoors& doors) const;
  void AddCaller(const BoardCaller& caller) const;
  void Start();
  void AwaitListening();
  void Stop();

  std::filesystem::path folder_;
  std::filesystem::path inbox_;
  int port_ = 0;
  pid_t board_ = -1;
};

}  // namespace peers
