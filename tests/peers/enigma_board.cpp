/*
 * Runs an Enigma board under Node as a child process, with a folder and a loopback port of its
 * own. The constructor does the whole start in a fixed order: folders, configuration filled in
 * from templates, the caller added by a script that runs to its end, then the fork and a wait for
 * the start line in the board's output. From then on the board is followed through its files
 * alone, its captured output and its log. The process id is the shared state: it is negative
 * whenever there is no child left to signal or reap.
 */
#include "enigma_board.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "await_condition.h"
#include "detached_run.h"
#include "loopback.h"
#include "peer_location.h"

namespace peers {

namespace {

using namespace std::chrono_literals;

// Node's start, the board's modules and its databases take seconds on a busy machine; a
// board that has not started by then will not.
constexpr auto kStartBound = 120s;
constexpr auto kStopBound = 10s;
constexpr const char* kStartedLine = "System started!";
constexpr const char* kDoorEndedEntry = "\"msg\":\"Door exited\"";

// A file that cannot be opened reads as empty, which lets the waits and counts below look at files
// the board has not made yet.
std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The search goes on after the value put in, so a value holding its own mark is not filled again:
// with PORT as 4000, "@PORT@" at 10 becomes four characters and the search resumes at 14.
std::string Filled(std::string text, const std::map<std::string, std::string>& values) {
  for (const auto& [name, value] : values) {
    const std::string mark = "@" + name + "@";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  }
  return text;
}

// Reaps the child as it reports it, so it is true once for a process; asked again, waitpid fails
// and the answer is false.
bool Ended(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

EnigmaBoard::EnigmaBoard(const std::filesystem::path& folder, const BoardCaller& caller, const BoardDoors& doors)
    : folder_(folder), inbox_(folder / "inbox"), port_(testing_support::FreeLoopbackPort()) {
  // The board makes its folders as it starts, but adding the caller comes first.
  for (const char* sub : {"config", "logs", "db/mods", "drop", "mail"})
    std::filesystem::create_directories(folder_ / sub);
  std::filesystem::create_directories(inbox_);
  WriteConfiguration(doors);
  AddCaller(caller);
  Start();
  AwaitListening();
}

EnigmaBoard::~EnigmaBoard() { Stop(); }

// Signals the process group, so that children of the board that stayed in it end too. The guard
// makes a second call harmless.
void EnigmaBoard::Stop() {
  if (board_ < 0) return;
  ::kill(-board_, SIGTERM);
  if (!testing_support::AwaitCondition([&] { return Ended(board_); }, kStopBound)) {
    ::kill(-board_, SIGKILL);
    ::waitpid(board_, nullptr, 0);
  }
  board_ = -1;
}

void EnigmaBoard::WriteConfiguration(const BoardDoors& doors) const {
  const std::map<std::string, std::string> values{{"FOLDER", folder_.string()},
                                                  {"PORT", std::to_string(port_)},
                                                  {"INBOX", inbox_.string()},
                                                  {"APPGEN", doors.appgen},
                                                  {"WIDESCROLL", doors.widescroll}};
  const std::filesystem::path templates = ENIGMA_TEMPLATES;
  for (const char* name : {"config.hjson", "doors.hjson"}) {
    const std::string text = ReadWhole(templates / (std::string(name) + ".in"));
    if (text.empty()) throw std::runtime_error("no template for " + std::string(name) + " in " + templates.string());
    std::ofstream(folder_ / "config" / name, std::ios::binary) << Filled(text, values);
  }
}

// The script's exit is checked, and its output goes into the exception, since a board without its
// caller would only fail later, at login.
void EnigmaBoard::AddCaller(const BoardCaller& caller) const {
  const std::filesystem::path script = std::filesystem::path(ENIGMA_TEMPLATES) / "add_caller.js";
  const rig::DetachedResult added =
      rig::RunDetached({NodeBinary().string(), script.string(), EnigmaDirectory().string(),
                        (folder_ / "config").string() + "/", caller.alias, caller.password, caller.realName},
                       {}, std::chrono::duration_cast<rig::Duration>(kStartBound));
  if (!added.ending || added.ending->kind != rig::ProcessEvent::Kind::Exited || added.ending->value != 0)
    throw std::runtime_error("the caller was not added: " + added.standardOutput + added.standardError);
}

// The strings are built before the fork, leaving the child nothing but system calls until it
// becomes Node.
void EnigmaBoard::Start() {
  const std::string config = (folder_ / "config").string() + "/";
  const std::string output = (folder_ / "board.out").string();
  const std::string node = NodeBinary().string();
  const std::string directory = EnigmaDirectory().string();
  board_ = ::fork();
  if (board_ < 0) throw std::runtime_error("cannot fork for the board");
  // Parent and child both set the group, so it exists whichever of them runs first.
  if (board_ == 0) {
    ::setpgid(0, 0);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int none = ::open("/dev/null", O_RDONLY);
    // Status 127 ends the child without running the parent's exit handlers; AwaitListening then
    // sees it as a board that ended.
    if (out < 0 || none < 0 || ::chdir(directory.c_str()) != 0) ::_exit(127);
    ::dup2(none, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    ::execl(node.c_str(), "node", "main.js", "--config", config.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::setpgid(board_, board_);
}

void EnigmaBoard::AwaitListening() {
  bool ended = false;
  const bool started = testing_support::AwaitCondition(
      [&] {
        ended = Ended(board_);
        return ended || ReadWhole(folder_ / "board.out").find(kStartedLine) != std::string::npos;
      },
      kStartBound);
  // Looked at before `started`, which is true for an ended board as well. The child is already
  // reaped, so its id is dropped lest Stop signal a stranger.
  if (ended) {
    board_ = -1;
    throw std::runtime_error("the board ended at its start:\n" + Story());
  }
  // Stopped here because a constructor that throws never gets its destructor run.
  if (!started) {
    Stop();
    throw std::runtime_error("the board did not start:\n" + Story());
  }
}

// Counts over the whole log, so the number grows with each door that ends; 0 while there is no
// log.
int EnigmaBoard::DoorsEnded() const {
  const std::string log = ReadWhole(folder_ / "logs" / "enigma-bbs.log");
  int count = 0;
  for (std::size_t at = log.find(kDoorEndedEntry); at != std::string::npos; at = log.find(kDoorEndedEntry, at + 1))
    ++count;
  return count;
}

std::string EnigmaBoard::Story() const {
  return ReadWhole(folder_ / "board.out") + ReadWhole(folder_ / "logs" / "enigma-bbs.log");
}

}  // namespace peers
