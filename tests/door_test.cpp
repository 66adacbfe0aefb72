// Both programs as BBS doors, run as a BBS or inetd runs them: over loopback telnet through a
// private inetd, on a socket passed down in door32.sys, connected to a port the test listens
// on, over pipes. Every application the callers save must be in the inbox byte for byte,
// with its log line; callers who drop leave no partial and no temporary file; the time
// limits and the refusals end the door with their line and status.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "await_condition.h"
#include "cp437.h"
#include "generator.h"
#include "key_codes.h"
#include "loopback.h"
#include "scratch_directory.h"
#include "scripted_host.h"
#include "widescroll.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing_support::ConnectToLoopback;
using testing_support::CurrentUser;
using testing_support::FreeLoopbackPort;
using testing_support::PrivateInetd;
using testing_support::ScratchDirectory;
using testing_support::ScriptedHost;

constexpr auto kLimit = std::chrono::seconds(60);  // any one wait; a busy machine is slow, not stuck
constexpr char kNote[] = "Press a key to begin.";
constexpr std::size_t kSavedFileSize = 25 * 81 + 62;
constexpr int kCannotStart = 1;
constexpr int kIdleLimitStatus = 10;
constexpr int kTimeUpStatus = 11;
constexpr int kBreakStatus = 255;
constexpr std::uint8_t kDelete = 0x7F;
constexpr std::uint8_t kFirstC1 = 0x80;
constexpr std::uint8_t kLastC1 = 0x9F;
constexpr int kTelnetsOwnRows = 2;  // "Connection closed by foreign host." and its line feed

// --- Keys, as a caller's client sends them and as the PC delivers them -------------------

struct Key {
  std::string wire;
  console::PcKey pc;
};

Key Typed(char ch) { return {std::string(1, ch), {static_cast<std::uint8_t>(ch), 0}}; }
const Key kEnter{"\r", {console::kKeyEnter, 0}};
const Key kDown{"\x1b[B", {0, console::kScanDown}};
const Key kAltS{"\x1bs", {0, console::kScanAltS}};

using Script = std::vector<Key>;

std::string Wire(const Script& script) {
  std::string wire;
  for (const Key& key : script) wire += key.wire;
  return wire;
}

// Caller `n`'s application: a kind of its own, a handle, an abbreviation and a first name.
Script FormFor(int n) {
  Script script;
  for (int down = 0; down < n % 7; ++down) script.push_back(kDown);
  script.push_back(kEnter);
  for (const std::string& field :
       {"caller " + std::to_string(n), std::string{char('a' + n % 26), char('a' + n / 26 % 26)}, std::string("Zed")}) {
    for (char ch : field) script.push_back(Typed(ch));
    script.push_back(kEnter);
  }
  script.push_back(kAltS);
  return script;
}

// The file appgen saves for `script` on the scripted host: the oracle for the inbox.
std::vector<std::uint8_t> ExpectedFile(const Script& script) {
  ScriptedHost host;
  for (const Key& key : script) {
    if (key.pc.code != 0)
      host.TypeCode(key.pc.code);
    else
      host.TypeExtended(key.pc.scan);
  }
  EXPECT_EQ(ScriptedHost::Run([&] { appgen::RunAppgen(host); }), 0);
  EXPECT_EQ(host.files.size(), 1u);
  return host.files.empty() ? std::vector<std::uint8_t>{} : host.files.begin()->second;
}

// --- Processes and sockets ------------------------------------------------------------------

bool WaitFor(const std::function<bool()>& condition) { return testing_support::AwaitCondition(condition, kLimit); }

constexpr int kPassedDescriptor = 3;

// Starts `argv` with the given descriptors as 0, 1 and 2, and `passed` as 3 where given.
pid_t Spawn(const std::vector<std::string>& argv, int in, int out, int err, int passed = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (passed == kPassedDescriptor)
      fcntl(passed, F_SETFD, 0);
    else if (passed >= 0)
      dup2(passed, kPassedDescriptor);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

std::optional<int> WaitExit(pid_t pid) {
  int status = 0;
  const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; });
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return std::nullopt;
  }
  return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

// One end of a conversation with a door: what it sent so far, read with bounded waits.
class Line {
 public:
  explicit Line(int fd) : fd_(fd) {}
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;
  ~Line() { Close(); }

  void Send(const std::string& bytes) {
    [[maybe_unused]] const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  // Reads until `text` has come (true) or the door has ended or the limit passed (false).
  bool ReadUntil(const std::string& text) {
    return Pump([&] { return received_.find(text) != std::string::npos; });
  }
  // Reads until the door closes its end.
  bool ReadToEnd() {
    return Pump([] { return false; }) && ended_;
  }
  // A drop: the connection reset, as a caller whose line goes dead.
  void Drop() {
    const linger reset{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    Close();
  }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  const std::string& Received() const { return received_; }

 private:
  bool Pump(const std::function<bool()>& done) {
    const auto until = Clock::now() + kLimit;
    while (!done()) {
      if (ended_) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return false;
      pollfd watched{fd_, POLLIN, 0};
      if (poll(&watched, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[4096];
      const ssize_t count = read(fd_, chunk, sizeof chunk);
      if (count <= 0)
        ended_ = true;
      else
        received_.append(chunk, static_cast<std::size_t>(count));
    }
    return !ended_ || done();
  }

  int fd_;
  std::string received_;
  bool ended_ = false;
};

// --- The inbox ------------------------------------------------------------------------------

struct Inbox {
  std::map<std::string, std::vector<std::uint8_t>> applications;  // by stored name
  std::vector<std::string> logLines;
  std::vector<std::string> others;  // anything else: a temporary file, a partial one
};

Inbox ReadInbox(const fs::path& folder) {
  Inbox inbox;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    if (name == "inbox.log") {
      std::istringstream lines(text);
      for (std::string line; std::getline(lines, line);) inbox.logLines.push_back(line);
    } else if (name.ends_with(".APP") || name.ends_with(".app")) {
      inbox.applications[name] = std::vector<std::uint8_t>(text.begin(), text.end());
    } else {
      inbox.others.push_back(name);
    }
  }
  return inbox;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

// Every application in the inbox is one of `expected`, whole, and has its log line.
void ExpectWholeAndLogged(const Inbox& inbox, const std::vector<std::vector<std::uint8_t>>& expected) {
  EXPECT_TRUE(inbox.others.empty()) << inbox.others.front();
  EXPECT_EQ(inbox.logLines.size(), inbox.applications.size());
  std::map<std::string, int> logged;
  for (const std::string& line : inbox.logLines) {
    const std::vector<std::string> fields = Fields(line);
    ASSERT_EQ(fields.size(), 6u) << line;
    ++logged[fields[5]];
  }
  for (const auto& [name, bytes] : inbox.applications) {
    EXPECT_EQ(bytes.size(), kSavedFileSize) << name;
    EXPECT_NE(std::find(expected.begin(), expected.end(), bytes), expected.end()) << name;
    EXPECT_EQ(logged[name], 1) << name;
  }
}

// --- Many callers at once ---------------------------------------------------------------------

class DoorThroughInetd : public testing::Test {
 protected:
  void Start(const std::string& program = APPGEN_BINARY) {
    fs::create_directory(inbox_);
    inetd_.emplace(folder_.path(), program, std::vector<std::string>{"--door", "--inbox", inbox_.string()});
    ASSERT_TRUE(inetd_->Listening());
  }
  void AwaitEveryDoor() {
    ASSERT_TRUE(WaitFor([&] { return inetd_->Idle(); }));
  }

  ScratchDirectory folder_{"door_inetd"};
  fs::path inbox_ = folder_.path() / "inbox";
  std::optional<PrivateInetd> inetd_;
};

constexpr int kCallers = 200;

// Each caller waits for the note, then types the whole form ahead and reads to the end.
TEST_F(DoorThroughInetd, TwoHundredCallersAtOnceAllKeptByteForByteWithTheirLogLines) {
  Start();
  std::vector<std::vector<std::uint8_t>> expected;
  for (int n = 0; n < kCallers; ++n) expected.push_back(ExpectedFile(FormFor(n)));
  std::vector<int> finished(kCallers, 0);
  std::vector<std::thread> callers;
  for (int n = 0; n < kCallers; ++n)
    callers.emplace_back([&, n] {
      Line line(ConnectToLoopback(inetd_->Port()));
      if (!line.ReadUntil(kNote)) return;
      line.Send(" " + Wire(FormFor(n)));
      finished[static_cast<std::size_t>(n)] = line.ReadToEnd() ? 1 : 0;
    });
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(std::count(finished.begin(), finished.end(), 1), kCallers);
  AwaitEveryDoor();
  const Inbox inbox = ReadInbox(inbox_);
  ASSERT_EQ(inbox.applications.size(), static_cast<std::size_t>(kCallers));
  ExpectWholeAndLogged(inbox, expected);
  std::vector<std::vector<std::uint8_t>> stored;
  for (const auto& [name, bytes] : inbox.applications) stored.push_back(bytes);
  std::sort(stored.begin(), stored.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(stored, expected);
}

constexpr int kDroppedCallers = 50;

// Dropped after a random part of the form, a third of them right after the save key.
TEST_F(DoorThroughInetd, CallersDroppedAnywhereLeaveNoPartialAndNoTemporaryFile) {
  Start();
  std::mt19937 random(20261225);
  std::vector<std::vector<std::uint8_t>> expected;
  std::vector<std::size_t> keysSent;
  for (int n = 0; n < kDroppedCallers; ++n) {
    const Script form = FormFor(n);
    expected.push_back(ExpectedFile(form));
    keysSent.push_back(n % 3 == 0 ? form.size() : std::uniform_int_distribution<std::size_t>(0, form.size())(random));
  }
  std::vector<std::thread> callers;
  for (int n = 0; n < kDroppedCallers; ++n)
    callers.emplace_back([&, n] {
      Line line(ConnectToLoopback(inetd_->Port()));
      const Script form = FormFor(n);
      if (n % 5 != 1 && !line.ReadUntil(kNote)) return;  // some go before the door has said a word
      line.Send(" " +
                Wire(Script(form.begin(), form.begin() + static_cast<long>(keysSent[static_cast<std::size_t>(n)]))));
      line.Drop();
    });
  for (std::thread& caller : callers) caller.join();
  AwaitEveryDoor();
  ExpectWholeAndLogged(ReadInbox(inbox_), expected);
}

// --- Time limits and refusals, over a socket pair as standard input and output ------------

struct DoorRun {
  std::optional<int> status;
  std::string screen;  // all the door sent the caller
  std::string error;   // its standard error
};

// Runs appgen as a door on a socket pair (the caller's end kept here), typing `typed` once
// the note shows, or at once where it never does.
DoorRun RunDoor(const std::vector<std::string>& arguments, const std::string& typed) {
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
  ScratchDirectory scratch("door_run");
  const fs::path errors = scratch.path() / "stderr";
  const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::vector<std::string> argv{APPGEN_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const pid_t pid = Spawn(argv, pair[1], pair[1], err);
  close(pair[1]);
  close(err);
  Line line(pair[0]);
  if (line.ReadUntil(kNote)) line.Send(typed);
  line.ReadToEnd();
  DoorRun run{WaitExit(pid), line.Received(), ""};
  std::ifstream in(errors);
  run.error.assign(std::istreambuf_iterator<char>(in), {});
  return run;
}

std::string Door32(const std::string& comm, const std::string& handle, const std::string& minutes,
                   const std::string& emulation) {
  return comm + "\r\n" + handle + "\r\n115200\r\nA BBS\r\n1\r\nZed Real\r\nzer0\r\n100\r\n" + minutes + "\r\n" +
         emulation + "\r\n4\r\n";
}

bool IsOneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

TEST(DoorTimeLimits, IdleAndTimeUpEachEndTheDoorWithItsLineAndStatus) {
  ScratchDirectory folder("door_time");
  const fs::path drop = folder.path() / "door32.sys";
  std::ofstream(drop, std::ios::binary) << Door32("0", "0", "0", "1");
  const DoorRun idle = RunDoor({"--door", "--inbox", folder.path().string(), "--idle", "0.02"}, " ");
  EXPECT_EQ(idle.status, kIdleLimitStatus) << idle.error;
  EXPECT_NE(idle.screen.find("No key for too long"), std::string::npos);
  const DoorRun timeUp = RunDoor({"--door", drop.string(), "--inbox", folder.path().string()}, "");
  EXPECT_EQ(timeUp.status, kTimeUpStatus) << timeUp.error;
  EXPECT_NE(timeUp.screen.find("Your time on the board is up"), std::string::npos);
}

struct RefusalCase {
  const char* name;
  std::string drop;  // empty: no file at all
  const char* said;  // what the one line says, on standard error or (no ANSI) the caller's screen
  bool onScreen;
};

// clang-format off
const RefusalCase kRefusals[] = {
    {"Missing",         "",                                   "cannot read",         false},
    {"Malformed",       "2\r\n-1\r\nhello\r\n",               "lines",               false},
    {"NoSocketPassed",  Door32("2", "-1", "30", "1"),         "--connect",           false},
    {"HandleZero",      Door32("2", "0", "30", "1"),          "no open socket",      false},
    {"HandleNotOpen",   Door32("2", "250", "30", "1"),        "no open socket",      false},
    {"HandleNotSocket", Door32("2", "2", "30", "1"),          "no open socket",      false},
    {"SerialLine",      Door32("1", "1", "30", "1"),          "serial",              false},
    {"NoAnsi",          Door32("0", "0", "30", "0"),          "ANSI",                true},
};
// clang-format on

class DoorRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(DoorRefusals, OneClearLineAndStatusOne) {
  ScratchDirectory folder("door_refusal");
  const fs::path drop = folder.path() / "door32.sys";
  if (!GetParam().drop.empty()) std::ofstream(drop, std::ios::binary) << GetParam().drop;
  const DoorRun run = RunDoor({"--door", drop.string(), "--inbox", folder.path().string()}, "");
  EXPECT_EQ(run.status, kCannotStart);
  const std::string& said = GetParam().onScreen ? run.screen : run.error;
  EXPECT_TRUE(IsOneLine(said)) << said;
  EXPECT_NE(said.find(GetParam().said), std::string::npos) << said;
  EXPECT_EQ(GetParam().onScreen ? run.error : run.screen, "");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), GetParam().drop.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(DropFiles, DoorRefusals, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& test) { return std::string(test.param.name); });

// --- The links a BBS gives -------------------------------------------------------------------

// The application is in the inbox under the drop file's alias, with its log line.
void ExpectSavedFor(const fs::path& inbox, const Script& form) {
  const Inbox kept = ReadInbox(inbox);
  ASSERT_EQ(kept.applications.size(), 1u);
  EXPECT_EQ(kept.applications.begin()->second, ExpectedFile(form));
  EXPECT_TRUE(kept.applications.begin()->first.starts_with("zer0_")) << kept.applications.begin()->first;
  ASSERT_EQ(kept.logLines.size(), 1u);
  const std::vector<std::string> fields = Fields(kept.logLines.front());
  ASSERT_EQ(fields.size(), 6u);
  EXPECT_EQ(fields[1], "4");
  EXPECT_EQ(fields[2], "zer0");
  EXPECT_EQ(fields[3], "Zed Real");
  EXPECT_EQ(fields[5], kept.applications.begin()->first);
}

// The socket the BBS hands down, as descriptor 3 of the door, speaking telnet: the client's
// commands among the keys never reach the program.
TEST(DoorLinks, TheDropFilesSocketCarriesTelnet) {
  ScratchDirectory folder("door_socket");
  const fs::path drop = folder.path() / "door32.sys";
  std::ofstream(drop, std::ios::binary) << Door32("2", "3", "30", "1");
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
  const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t pid =
      Spawn({APPGEN_BINARY, "--door", drop.string(), "--inbox", folder.path().string()}, devNull, devNull, 2, pair[1]);
  close(pair[1]);
  close(devNull);
  Line line(pair[0]);
  ASSERT_TRUE(line.ReadUntil(kNote));
  const Script form = FormFor(3);
  std::string wire = " ";
  for (const Key& key : form) wire += key.wire + "\xff\xf1";  // IAC NOP after every key
  line.Send("\xff\xfd\x01" + wire);
  EXPECT_TRUE(line.ReadToEnd());
  EXPECT_EQ(WaitExit(pid), 0);
  ExpectSavedFor(folder.path(), form);
}

// A listening socket on a loopback address of that family and its port, or -1 where the
// machine has no such loopback.
std::pair<int, int> ListenOnLoopback(int family) {
  const int listener = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_storage address{};
  socklen_t length = 0;
  if (family == AF_INET6) {
    auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
    v6.sin6_family = AF_INET6;
    v6.sin6_addr = in6addr_loopback;
    length = sizeof v6;
  } else {
    auto& v4 = reinterpret_cast<sockaddr_in&>(address);
    v4.sin_family = AF_INET;
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    length = sizeof v4;
  }
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, 1) != 0) {
    if (listener >= 0) close(listener);
    return {-1, 0};
  }
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const in_port_t port = family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                            : reinterpret_cast<sockaddr_in&>(address).sin_port;
  return {listener, ntohs(port)};
}

// ENiGMA½'s socket doors: the BBS listens, the door connects to the port it is given, an
// IPv6 host written in brackets as in a URL.
TEST(DoorLinks, ConnectGoesToThePortTheBbsGives) {
  const struct {
    int family;
    const char* host;
  } kAddresses[] = {{AF_INET, "127.0.0.1"}, {AF_INET6, "[::1]"}};
  for (const auto& address : kAddresses) {
    SCOPED_TRACE(address.host);
    const auto [listener, port] = ListenOnLoopback(address.family);
    if (listener < 0) continue;  // no IPv6 loopback on this machine
    ScratchDirectory folder("door_connect");
    const fs::path drop = folder.path() / "door32.sys";
    std::ofstream(drop, std::ios::binary) << Door32("2", "-1", "30", "1");
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t pid = Spawn({APPGEN_BINARY, "--door", drop.string(), "--inbox", folder.path().string(), "--connect",
                             std::string(address.host) + ":" + std::to_string(port)},
                            devNull, devNull, 2);
    close(devNull);
    pollfd waiting{listener, POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, static_cast<int>(std::chrono::milliseconds(kLimit).count())), 1);
    Line line(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    close(listener);
    ASSERT_TRUE(line.ReadUntil(kNote));
    const Script form = FormFor(5);
    line.Send(" " + Wire(form));
    EXPECT_TRUE(line.ReadToEnd());
    EXPECT_EQ(WaitExit(pid), 0);
    ExpectSavedFor(folder.path(), form);
  }
}

// Without a drop file, standard input and output; the end of input is the caller gone.
TEST(DoorLinks, StandardStreamsAndTheEndOfInputAsABreak) {
  ScratchDirectory folder("door_stdio");
  const DoorRun saved = RunDoor({"--door", "--inbox", folder.path().string()}, " " + Wire(FormFor(1)));
  EXPECT_EQ(saved.status, 0) << saved.error;
  EXPECT_EQ(ReadInbox(folder.path()).applications.size(), 1u);
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
  const pid_t pid = Spawn({APPGEN_BINARY, "--door", "--inbox", folder.path().string()}, pair[1], pair[1], 2);
  close(pair[1]);
  Line line(pair[0]);
  ASSERT_TRUE(line.ReadUntil(kNote));
  line.Send(" \r");
  shutdown(pair[0], SHUT_WR);
  EXPECT_EQ(WaitExit(pid), kBreakStatus);
  EXPECT_EQ(ReadInbox(folder.path()).applications.size(), 1u);
}

// What the door has not yet read of what was sent it.
int UnreadBytes(int fd) {
  int unread = 0;
  return ioctl(fd, SIOCOUTQ, &unread) == 0 ? unread : -1;
}

// SyncTERM sends Alt-S as two writes, ESC and then s; behind a BBS they may arrive well
// apart, and the form must still be saved, not left by an Esc. The device attributes reply
// ends the door's wait for replies first, so that the ESC meets the Esc deadline itself.
TEST(DoorLinks, AnAltSWhoseEscAndSArriveApartStillSaves) {
  // The link's own gap between the two writes, the thing under test; not a wait for anything.
  constexpr auto kLinkGap = std::chrono::milliseconds(150);
  ScratchDirectory folder("door_split_save");
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
  const pid_t pid = Spawn({APPGEN_BINARY, "--door", "--inbox", folder.path().string()}, pair[1], pair[1], 2);
  close(pair[1]);
  Line line(pair[0]);
  ASSERT_TRUE(line.ReadUntil(kNote));
  Script form = FormFor(4);
  form.pop_back();
  line.Send("\x1b[?62c " + Wire(form) + "\x1b");
  ASSERT_TRUE(WaitFor([&] { return UnreadBytes(pair[0]) == 0; }));
  std::this_thread::sleep_for(kLinkGap);
  line.Send("s");
  EXPECT_TRUE(line.ReadToEnd());
  EXPECT_EQ(WaitExit(pid), 0);
  const Inbox inbox = ReadInbox(folder.path());
  EXPECT_EQ(inbox.applications.size(), 1u);
  ExpectWholeAndLogged(inbox, {ExpectedFile(FormFor(4))});
}

// SIGHUP, as a BBS sends its door when the caller's carrier drops: in the form it ends the door
// as the break does, with nothing saved; sent with the save key, the save is whole or not there.
TEST(DoorLinks, HangUpEndsLikeTheBreakAndNeverLeavesHalfASave) {
  for (const bool withSave : {false, true}) {
    ScratchDirectory folder("door_hangup");
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
    const pid_t pid = Spawn({APPGEN_BINARY, "--door", "--inbox", folder.path().string()}, pair[1], pair[1], 2);
    close(pair[1]);
    Line line(pair[0]);
    ASSERT_TRUE(line.ReadUntil(kNote));
    Script form = FormFor(2);
    if (!withSave) form.pop_back();
    line.Send(" " + Wire(form));
    if (!withSave) {
      ASSERT_TRUE(WaitFor([&] { return UnreadBytes(pair[0]) == 0; }));  // every key taken: in the form
    }
    kill(pid, SIGHUP);
    const std::optional<int> status = WaitExit(pid);
    const Inbox inbox = ReadInbox(folder.path());
    EXPECT_TRUE(inbox.others.empty()) << inbox.others.front();
    if (withSave) {
      EXPECT_TRUE(status == 0 || status == kBreakStatus);
      ExpectWholeAndLogged(inbox, {ExpectedFile(FormFor(2))});
    } else {
      EXPECT_EQ(status, kBreakStatus);
      EXPECT_TRUE(inbox.applications.empty());
    }
  }
}

// --- A real client: Debian's telnet in tmux, through luit -------------------------------------

// A private tmux server with one 80 x 25 window running `command`.
class TmuxWindow {
 public:
  TmuxWindow(std::string name, const std::string& command) : name_(std::move(name)) {
    Run("new-session -d -s " + name_ + " -x 80 -y 25 '" + command + "'");
  }
  ~TmuxWindow() { Run("kill-server"); }
  void Keys(const std::string& keys) { Run("send-keys -t " + name_ + " " + keys); }
  // The client (a process of that name below the window's) has its tty out of line mode, as
  // telnet does once the server has said it echoes; keys typed before would wait for Enter.
  bool TakesKeysAtOnce(const std::string& client) const {
    std::unique_ptr<FILE, decltype(&pclose)> pipe(
        popen(("tmux -L " + name_ + " display-message -p -t " + name_ + " '#{pane_pid}'").c_str(), "r"), &pclose);
    int panePid = 0;
    if (!pipe || std::fscanf(pipe.get(), "%d", &panePid) != 1) return false;
    const std::optional<int> found = Descendant(panePid, client);
    if (!found) return false;
    const int tty = open(("/proc/" + std::to_string(*found) + "/fd/0").c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    const bool read = tty >= 0 && tcgetattr(tty, &settings) == 0;
    if (tty >= 0) close(tty);
    return read && (settings.c_lflag & ICANON) == 0;
  }
  // The window's rows as characters.
  std::vector<std::u32string> Rows() const {
    std::unique_ptr<FILE, decltype(&pclose)> pipe(
        popen(("tmux -L " + name_ + " capture-pane -p -t " + name_).c_str(), "r"), &pclose);
    std::string text;
    char chunk[4096];
    std::size_t count = 0;
    while (pipe && (count = std::fread(chunk, 1, sizeof chunk, pipe.get())) > 0) text.append(chunk, count);
    std::vector<std::u32string> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) rows.push_back(Utf32(line));
    return rows;
  }

 private:
  static std::optional<int> Descendant(int pid, const std::string& name) {
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    for (int child = 0; children >> child;) {
      std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
      std::string command;
      comm >> command;
      if (command == name) return child;
      if (const std::optional<int> below = Descendant(child, name)) return below;
    }
    return std::nullopt;
  }
  static std::u32string Utf32(const std::string& utf8) {
    std::u32string out;
    for (std::size_t at = 0; at < utf8.size();) {
      const auto lead = static_cast<unsigned char>(utf8[at]);
      const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      char32_t value = length == 1 ? lead : lead & (0x7F >> length);
      for (int next = 1; next < length && at + static_cast<std::size_t>(next) < utf8.size(); ++next)
        value = (value << 6) | (static_cast<unsigned char>(utf8[at + static_cast<std::size_t>(next)]) & 0x3F);
      out.push_back(value);
      at += static_cast<std::size_t>(length);
    }
    return out;
  }
  void Run(const std::string& arguments) const {
    [[maybe_unused]] const int status =
        std::system(("LC_ALL=C.UTF-8 tmux -f /dev/null -L " + name_ + " " + arguments + " >/dev/null 2>&1").c_str());
  }

  std::string name_;
};

// What appgen shows on the scripted host after `script`: the page it waits on for the next key,
// or its last one.
console::ScreenImage PageAfter(const Script& script, console::Program program = &appgen::RunAppgen) {
  ScriptedHost host;
  for (const Key& key : script) {
    if (key.pc.code != 0)
      host.TypeCode(key.pc.code);
    else
      host.TypeExtended(key.pc.scan);
  }
  try {
    ScriptedHost::Run([&] { program(host); });
  } catch (const testing_support::ScriptExhausted&) {
  }
  return host.presentedPage;
}

// The glyphs a BBS client draws but luit in ISO 8859-1 hands on as controls (C0, DEL, C1):
// the rest of their row cannot be read back through this client.
bool ShownAsControl(std::uint8_t character) {
  return (character != 0 && character < ' ') || character == kDelete || (character >= kFirstC1 && character <= kLastC1);
}

// The cells of `page` that differ from the window, each character read back as the byte the
// door sent. At the end telnet writes its own line below the picture, which may scroll it up:
// the rows are matched as they stand or scrolled up by that many.
// Glyphs: read back through luit as the byte the door sent, or (`utf8`) as the terminal
// host's UTF-8 glyph.
std::string Differences(const console::ScreenImage& page, const std::vector<std::u32string>& rows, bool utf8 = false) {
  std::string best;
  for (int scrolled = 0; scrolled <= kTelnetsOwnRows; ++scrolled) {
    std::string differences;
    for (int row = 1 + scrolled; row <= console::kRows; ++row) {
      const auto at = static_cast<std::size_t>(row - 1 - scrolled);
      const std::u32string shown = at < rows.size() ? rows[at] : U"";
      if (shown.find(U"Connection closed") != std::u32string::npos) continue;
      for (int col = 1; col <= console::kColumns; ++col) {
        const std::uint8_t wanted = console::CellAt(page, col, row).character;
        if (!utf8 && ShownAsControl(wanted)) break;
        // An ANSI-BBS client may scroll when its bottom right cell is written; it never is.
        if (col == console::kColumns && row == console::kRows) continue;
        const auto place = static_cast<std::size_t>(col - 1);
        const char32_t got = place < shown.size() ? shown[place] : U' ';
        const char32_t glyph = utf8 ? console::Cp437ToUnicode(wanted) : wanted;
        if (got != (wanted == 0 ? U' ' : glyph))
          differences += "(" + std::to_string(col) + "," + std::to_string(row) + ") ";
      }
    }
    if (differences.empty()) return "";
    if (scrolled == 0) best = differences;
  }
  return best;
}

// luit here has no CP437 locale ("couldn't find charset data"): in ISO 8859-1 it hands each
// byte on as the character of that number, which is read back here as the CP437 byte it was.
TEST_F(DoorThroughInetd, TelnetUnderLuitShowsThePageAtEachStep) {
  Start();
  TmuxWindow window("door_telnet_" + std::to_string(getpid()),
                    "luit -encoding ISO8859-1 telnet 127.0.0.1 " + std::to_string(inetd_->Port()) + "; sleep 600");
  auto showsNote = [&] {
    for (const std::u32string& row : window.Rows())
      if (row.find(U"Press a key") != std::u32string::npos) return true;
    return false;
  };
  ASSERT_TRUE(WaitFor(showsNote));
  ASSERT_TRUE(WaitFor([&] { return window.TakesKeysAtOnce("telnet"); }));
  window.Keys("Space");
  std::string differences;
  auto shows = [&](const Script& script) {
    return WaitFor([&] { return (differences = Differences(PageAfter(script), window.Rows())).empty(); });
  };
  EXPECT_TRUE(shows({})) << differences;
  window.Keys("P P Enter");  // capital P is the menu's Down, as the PC's scan code is
  window.Keys("-l 'caller seven'");
  window.Keys("Enter");
  window.Keys("-l cs");
  Script form{Typed('P'), Typed('P'), kEnter};
  for (char ch : std::string("caller seven")) form.push_back(Typed(ch));
  form.push_back(kEnter);
  form.push_back(Typed('c'));
  form.push_back(Typed('s'));
  EXPECT_TRUE(shows(form)) << differences;
  // Ctrl-_ saves as Alt-S does, in one byte: Alt-S's ESC s split on a loaded machine is Esc.
  window.Keys("C-_");
  form.push_back(Typed('\x1f'));
  EXPECT_TRUE(shows(form)) << differences;
  AwaitEveryDoor();
  const Inbox inbox = ReadInbox(inbox_);
  ASSERT_EQ(inbox.applications.size(), 1u);
  EXPECT_EQ(inbox.applications.begin()->second, ExpectedFile(form));
}

// Capital M is widescroll's Right: an arrow's ESC [ C split on a loaded machine would be Esc.
const Key kRight{"M", {'M', 0}};
constexpr int kWidescrollWindows = 9;

TEST_F(DoorThroughInetd, TelnetUnderLuitShowsEachOfWidescrollsNineWindows) {
  Start(WIDESCROLL_BINARY);
  TmuxWindow window("door_wide_" + std::to_string(getpid()),
                    "luit -encoding ISO8859-1 telnet 127.0.0.1 " + std::to_string(inetd_->Port()) + "; sleep 600");
  ASSERT_TRUE(WaitFor([&] { return window.TakesKeysAtOnce("telnet"); }));
  Script keys;
  std::string differences;
  for (int shown = 0; shown < kWidescrollWindows; ++shown) {
    if (shown > 0) {
      window.Keys("M");
      keys.push_back(kRight);
    }
    EXPECT_TRUE(WaitFor([&] {
      return (differences = Differences(PageAfter(keys, &widescroll::RunWidescroll), window.Rows())).empty();
    })) << "window "
        << shown << ": " << differences;
  }
}

// --- SSH: a private sshd on a loopback port, its own host key and configuration ---------------

// OpenSSH's ForceCommand with a key-authenticated client: `command` runs for every login,
// on a pty where the client asks for one.
class PrivateSshd {
 public:
  PrivateSshd(const fs::path& folder, const std::string& command) : folder_(folder), port_(FreeLoopbackPort()) {
    Shell("ssh-keygen -q -t ed25519 -N '' -f " + Path("host_key"));
    Shell("ssh-keygen -q -t ed25519 -N '' -f " + Path("client_key"));
    fs::copy_file(folder / "client_key.pub", folder / "authorized_keys");
    std::ofstream config(folder / "sshd_config");
    config << "ListenAddress 127.0.0.1\nPort " << port_ << "\nHostKey " << Path("host_key") << "\nAuthorizedKeysFile "
           << Path("authorized_keys") << "\nPidFile " << Path("sshd.pid")
           << "\nPasswordAuthentication no\nKbdInteractiveAuthentication no\nUsePAM no\nStrictModes no\n"
              "PermitRootLogin prohibit-password\nAllowUsers "
           << CurrentUser() << "\nForceCommand " << command << "\n";
    config.close();
    fs::create_directories(kPrivilegeSeparationFolder);
    const int devNull = open("/dev/null", O_RDWR);
    const int log = open((folder / "sshd.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_ = Spawn({"/usr/sbin/sshd", "-D", "-e", "-f", Path("sshd_config")}, devNull, log, log);
    close(devNull);
    close(log);
    listening_ = WaitFor([&] {
      const int fd = ConnectToLoopback(port_);
      if (fd >= 0) close(fd);
      return fd >= 0;
    });
  }
  ~PrivateSshd() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool Listening() const { return listening_; }
  // The client's command line, with a pty asked for whatever its input is.
  std::string Client() const {
    return "ssh -tt -p " + std::to_string(port_) + " -i " + Path("client_key") +
           " -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR -o BatchMode=yes 127.0.0.1";
  }

 private:
  static constexpr const char* kPrivilegeSeparationFolder = "/run/sshd";
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  static void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

  fs::path folder_;
  int port_;
  pid_t pid_ = -1;
  bool listening_ = false;
};

struct SshCase {
  const char* name;
  bool door;  // --door in CP437 through luit, or the terminal host in UTF-8
};

class DoorOverSsh : public testing::TestWithParam<SshCase> {};

// A form typed and saved with Ctrl-_, the screens equal to the page; the file where the door
// keeps it (the inbox) or where the terminal host saves (the login's folder, here the inbox too).
TEST_P(DoorOverSsh, TheFormFilledAndSavedEachScreenEqualToThePage) {
  if (geteuid() != 0) GTEST_SKIP() << "sshd runs as root only";
  ScratchDirectory folder("door_ssh");
  const fs::path inbox = folder.path() / "inbox";
  fs::create_directory(inbox);
  const std::string command = GetParam().door ? std::string(APPGEN_BINARY) + " --door --inbox " + inbox.string()
                                              : "cd " + inbox.string() + " && " + APPGEN_BINARY;
  PrivateSshd sshd(folder.path(), command);
  ASSERT_TRUE(sshd.Listening());
  const bool door = GetParam().door;
  TmuxWindow window("door_ssh_" + std::to_string(getpid()) + GetParam().name,
                    (door ? "luit -encoding ISO8859-1 " : "") + sshd.Client() + "; sleep 600");
  std::string differences;
  auto shows = [&](const Script& script) {
    return WaitFor([&] { return (differences = Differences(PageAfter(script), window.Rows(), !door)).empty(); });
  };
  if (door) {
    ASSERT_TRUE(WaitFor([&] {
      for (const std::u32string& row : window.Rows())
        if (row.find(U"Press a key") != std::u32string::npos) return true;
      return false;
    }));
    window.Keys("Space");
  }
  EXPECT_TRUE(shows({})) << differences;
  window.Keys("P Enter");
  window.Keys("-l 'over ssh'");
  Script form{Typed('P'), kEnter};
  for (char ch : std::string("over ssh")) form.push_back(Typed(ch));
  EXPECT_TRUE(shows(form)) << differences;
  window.Keys("C-_");
  form.push_back(Typed('\x1f'));
  EXPECT_TRUE(shows(form)) << differences;
  ASSERT_TRUE(WaitFor([&] { return ReadInbox(inbox).applications.size() == 1; }));
  EXPECT_EQ(ReadInbox(inbox).applications.begin()->second, ExpectedFile(form));
}

// clang-format off
const SshCase kSshCases[] = {
    {"DoorInCp437",          true},
    {"TerminalHostInUtf8",   false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(ForceCommand, DoorOverSsh, testing::ValuesIn(kSshCases),
                         [](const testing::TestParamInfo<SshCase>& test) { return std::string(test.param.name); });

}  // namespace
