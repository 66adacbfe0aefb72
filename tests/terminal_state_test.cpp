// The terminal host's state pieces: the mode undo list, raw mode, the speaker's bell,
// the recording signal handlers, and the host itself on a pseudo-terminal: what it
// sends at start, at the way out, and what keys it queues.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "colours.h"
#include "console.h"
#include "cursor_shape.h"
#include "mode_tracker.h"
#include "raw_mode.h"
#include "signal_recorder.h"
#include "speaker.h"
#include "terminal_host.h"
#include "terminal_modes.h"
#include "terminal_profile.h"

namespace console::terminal {
namespace {

using ansi::DetectProfile;
using ansi::SizeNotice;
using ansi::TerminalEnvironment;
using ansi::TerminalProfile;
using posix::MakeRaw;
using posix::RawMode;
using posix::SignalEvent;
using posix::SignalRecorder;

const std::string kCsi = "\x1b[";

// The profile a terminal of that TERM gets, with nothing else in the environment.
TerminalProfile ProfileFor(const char* term) { return DetectProfile(TerminalEnvironment{term}, false); }
constexpr int kReadWaitMs = 2000;
constexpr int kQuietMs = 50;

// --- The mode undo list ---------------------------------------------------------

TEST(ModeList, LeavesInReverseAndEntersAgainInOrder) {
  ModeList modes;
  EXPECT_EQ(modes.Switch("<a>", "</a>"), "<a>");
  EXPECT_EQ(modes.Switch("<b>", "</b>"), "<b>");
  EXPECT_EQ(modes.Switch("", "</c>"), "");
  EXPECT_EQ(modes.LeaveAll(), "</c></b></a>");
  EXPECT_EQ(modes.EnterAll(), "<a><b>");
  modes.Clear();
  EXPECT_EQ(modes.LeaveAll(), "");
}

TEST(RawMode, KeysReachTheProgramAsBytes) {
  termios found{};
  found.c_iflag = ICRNL | IXON | BRKINT | IXOFF;
  found.c_oflag = OPOST | ONLCR;
  found.c_lflag = ECHO | ICANON | ISIG | IEXTEN;
  const termios raw = MakeRaw(found);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON | BRKINT), 0u) << "Enter, Ctrl-S and Ctrl-Q arrive unchanged";
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u) << "Ctrl-C, Ctrl-Z and Ctrl-\\ are keys";
  EXPECT_EQ(raw.c_oflag & OPOST, 0u) << "a line feed only moves down";
  EXPECT_EQ(raw.c_cc[VMIN], 1);
}

// --- The speaker away from the Linux console -------------------------------------

TEST(Speaker, BellsOnceWhenAToneStartsAndForEveryCharacterSeven) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Speaker speaker(fds[1], TerminalProfile{});
  EXPECT_EQ(speaker.StartTone(500.08), "\a");
  EXPECT_EQ(speaker.StartTone(800.0), "") << "a pitch change is the same tone";
  speaker.StopTone();
  EXPECT_EQ(speaker.StartTone(500.08), "\a");
  EXPECT_EQ(speaker.Bell(), "\a");
  EXPECT_EQ(speaker.Bell(), "\a");
  close(fds[0]);
  close(fds[1]);
}

// --- Signals ------------------------------------------------------------------------

TEST(SignalRecorder, HandlersOnlyRecordAndUninstallGivesTheOldHandlersBack) {
  struct sigaction before {};
  sigaction(SIGWINCH, nullptr, &before);
  std::atomic<bool> breakFlag{false};
  {
    SignalRecorder signals;
    ASSERT_EQ(signals.Install(), 0);
    signals.SetBreakFlag(&breakFlag);
    std::raise(SIGWINCH);
    std::raise(SIGTERM);
    std::raise(SIGCONT);
    EXPECT_TRUE(breakFlag.load());
    EXPECT_EQ(signals.TakeEvents(),
              (std::vector<SignalEvent>{SignalEvent::Resize, SignalEvent::Break, SignalEvent::Continue}));
    EXPECT_TRUE(signals.TakeEvents().empty());
  }
  struct sigaction after {};
  sigaction(SIGWINCH, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// --- A pseudo-terminal to run the host on -----------------------------------------------

struct Pty {
  Pty(int columns, int rows) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    Resize(columns, rows);
    tcgetattr(slave, &found);
  }
  void Resize(int columns, int rows) const {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master, TIOCSWINSZ, &size);
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  // Hands the slave to a host that closes it.
  int GiveSlave() const { return dup(slave); }
  // Everything the program has written, waiting at most until nothing more comes.
  std::string Read(int firstWaitMs = kReadWaitMs) {
    std::string bytes;
    pollfd watched{master, POLLIN, 0};
    int wait = firstWaitMs;
    while (poll(&watched, 1, wait) > 0) {
      char chunk[4096];
      const ssize_t count = read(master, chunk, sizeof chunk);
      if (count <= 0) break;
      bytes.append(chunk, static_cast<std::size_t>(count));
      wait = kQuietMs;
    }
    return bytes;
  }
  void HangUp() {
    close(master);
    master = -1;
  }
  void Type(std::string_view bytes) const {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }

  int master = -1;
  int slave = -1;
  termios found{};
};

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag;
}

// The host blocks in WaitKey; a key that never comes ends the test by SIGALRM
// instead of hanging it.
class TerminalHostOnPty : public ::testing::Test {
 protected:
  void SetUp() override { alarm(kWatchdogSeconds); }
  void TearDown() override { alarm(0); }
  static constexpr unsigned kWatchdogSeconds = 20;
};

const std::string kDeviceAttributesReply = "\x1b[?62;22c";
const std::string kKittyFlagsReply = "\x1b[?0u";

TEST_F(TerminalHostOnPty, StartPushesTheOldLinesUpAndSwitchesItsModes) {
  Pty pty(80, 25);
  TerminalHost host(pty.GiveSlave(), ProfileFor("xterm-256color"));
  ASSERT_EQ(host.Start(), 0);
  const std::string start = pty.Read();
  EXPECT_EQ(start, kCsi + "0m" + kCsi + "25H" + std::string(25, '\n') + kCsi + "H" + kCsi + "?7l" + kCsi + "?1036s" +
                       kCsi + "?1036h" + kCsi + "?u" + "\x1bP$q q\x1b\\" + kCsi + "c");
  termios raw{};
  tcgetattr(pty.slave, &raw);
  EXPECT_EQ(raw.c_lflag & ICANON, 0u);
  pty.Type(kDeviceAttributesReply);
  host.Release();
}

TEST_F(TerminalHostOnPty, ReleaseUndoesEveryModeInReverseAndRestoresTermios) {
  Pty pty(80, 25);
  {
    TerminalHost host(pty.GiveSlave(), ProfileFor("xterm-256color"));
    ASSERT_EQ(host.Start(), 0);
    pty.Read();
    pty.Type(kKittyFlagsReply + kDeviceAttributesReply + "a");
    EXPECT_EQ(host.WaitKey(), (PcKey{'a', 0}));
    EXPECT_EQ(pty.Read(), kCsi + ">1u") << "a kitty reply before the attributes reply: flags pushed";
    host.SetCursorShape(0x2000);
    host.Present(ScreenImage{}, CursorPosition{1, 1});
    pty.Read();
    host.Release();
    host.Release();
  }
  // A blank page: the shell's line is the one below the cursor at (1, 1). The hidden
  // cursor is shown again, and no shape was ever set.
  EXPECT_EQ(pty.Read(), kCsi + "2H" + kCsi + "?25h" + kCsi + "<u" + kCsi + "?1036r" + kCsi + "?7h" + kCsi + "0m");
  termios after{};
  tcgetattr(pty.slave, &after);
  EXPECT_TRUE(SameSettings(after, pty.found));
}

TEST_F(TerminalHostOnPty, KittyReplyAfterTheAttributesReplyIsNotOurs) {
  Pty pty(80, 25);
  TerminalHost host(pty.GiveSlave(), ProfileFor("xterm-256color"));
  ASSERT_EQ(host.Start(), 0);
  pty.Read();
  pty.Type(kDeviceAttributesReply + kKittyFlagsReply + "b");
  EXPECT_EQ(host.WaitKey(), (PcKey{'b', 0}));
  host.Release();
  EXPECT_EQ(pty.Read(kQuietMs).find(kCsi + "<u"), std::string::npos);
}

TEST_F(TerminalHostOnPty, PresentSendsTheChangesAndTheCursorControlsInOneUpdate) {
  Pty pty(100, 30);
  TerminalHost host(pty.GiveSlave(), ProfileFor("linux"));
  ASSERT_EQ(host.Start(), 0);
  pty.Read();
  pty.Type(kDeviceAttributesReply);
  ScreenImage page{};
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kColumns; ++col) PutCell(page, col, row, Cell{' ', 7});
  host.Present(page, CursorPosition{1, 1});
  pty.Read();
  host.SetCursorShape(0x0007);
  PutCell(page, 5, 2, Cell{'Q', 7});
  host.Present(page, CursorPosition{6, 2});
  EXPECT_EQ(pty.Read(), kCsi + "?6c" + kCsi + "?25h" + "\n" + kCsi + "4CQ");
  host.SetCursorShape(0x0007);
  host.Present(page, CursorPosition{6, 2});
  EXPECT_EQ(pty.Read(kQuietMs), "") << "nothing changed, nothing sent";
  host.Release();
}

struct ShapeCase {
  const char* term;
  std::string styleReply;  // the terminal's answer to the cursor style query, if any
  std::uint16_t shape;
  std::string sent;
  std::string sentForStartShapeAfter;
  std::string ownShape;  // the control that gives the terminal its own shape back
};

// The video BIOS shape as the terminal's cursor controls, sent with the next update. A
// shape control goes out only once the program has set a shape of its own, and the
// terminal's own comes back once: the style it reported, or DECSCUSR 0. The exit
// procedure's restore is the one; the way back then adds nothing.
TEST_F(TerminalHostOnPty, CursorShapesBecomeTheTerminalsCursorControls) {
  const std::string show = kCsi + "?25h";
  const std::string steadyBlockReply = "\x1bP1$r2 q\x1b\\";
  const std::string xtermDefault = kCsi + "0 q";
  const std::string linuxDefault = kCsi + "?0c";
  // clang-format off
  const std::vector<ShapeCase> cases = {
      {"xterm-256color", "", 0x2000, kCsi + "?25l", show, xtermDefault},
      {"xterm-256color", "", 0x2607, kCsi + "?25l", show, xtermDefault},
      {"xterm-256color", "", 0x0007, kCsi + "2 q" + show, xtermDefault + show, xtermDefault},
      {"xterm-256color", "", 0x0C0D, kCsi + "4 q" + show, xtermDefault + show, xtermDefault},
      {"xterm-256color", steadyBlockReply, 0x0C0D, kCsi + "4 q" + show, kCsi + "2 q" + show, kCsi + "2 q"},
      {"xterm-256color", steadyBlockReply, 0x2000, kCsi + "?25l", show, kCsi + "2 q"},
      {"xterm-256color", "", 0x0607, "", "", xtermDefault},  // the terminal's own cursor, as it already is
      {"linux", "", 0x0007, kCsi + "?6c" + show, linuxDefault + show, linuxDefault},
      {"linux", "", 0x0507, kCsi + "?6c" + show, linuxDefault + show, linuxDefault},
      {"linux", "", 0x0C0D, kCsi + "?2c" + show, linuxDefault + show, linuxDefault},
  };
  // clang-format on
  for (const ShapeCase& shape : cases) {
    Pty pty(80, 25);
    TerminalHost host(pty.GiveSlave(), ProfileFor(shape.term));
    ASSERT_EQ(host.Start(), 0);
    pty.Type(shape.styleReply + kDeviceAttributesReply);
    host.DiscardQueuedKeys();  // takes in the replies, as the program's first key read would
    ScreenImage page{};
    host.Present(page, CursorPosition{1, 1});
    pty.Read();
    host.SetCursorShape(shape.shape);
    host.Present(page, CursorPosition{1, 1});
    EXPECT_EQ(pty.Read(kQuietMs), shape.sent) << shape.term << " " << std::hex << shape.shape;
    host.SetCursorShape(0x0607);
    host.Present(page, CursorPosition{1, 1});
    EXPECT_EQ(pty.Read(kQuietMs), shape.sentForStartShapeAfter) << "the start shape is the terminal's own, visible";
    // An underline, then the end: the exit procedure's start shape goes out with the
    // last update, and the way back sends no cursor control of its own.
    host.SetCursorShape(0x0C0D);
    host.Present(page, CursorPosition{1, 1});
    pty.Read(kQuietMs);
    host.SetCursorShape(0x0607);
    host.Present(page, CursorPosition{1, 1});
    EXPECT_EQ(pty.Read(kQuietMs), shape.ownShape + show) << shape.term << " " << std::hex << shape.shape;
    host.Release();
    EXPECT_EQ(pty.Read(kQuietMs), kCsi + "2H" + kCsi + "?1036r" + kCsi + "?7h" + kCsi + "0m");
  }
}

TEST_F(TerminalHostOnPty, SmallTerminalShowsTheNoticeThenThePageOnceLargeEnough) {
  Pty pty(60, 20);
  TerminalHost host(pty.GiveSlave(), ProfileFor("xterm"));
  ASSERT_EQ(host.Start(), 0);
  pty.Read();
  pty.Type(kDeviceAttributesReply);
  ScreenImage page{};
  page.fill(0);
  host.Present(page, CursorPosition{1, 1});
  EXPECT_EQ(pty.Read(), SizeNotice({60, 20}));
  pty.Resize(80, 25);
  std::raise(SIGWINCH);
  pty.Type("k");
  EXPECT_EQ(host.WaitKey(), (PcKey{'k', 0}));
  const std::string grown = pty.Read();
  EXPECT_EQ(grown.rfind(kCsi + "0m" + kCsi + "H" + kCsi + "2J" + kCsi + "0;30;40m", 0), 0u) << grown;
  host.Release();
}

TEST_F(TerminalHostOnPty, BreakSignalsSetTheFlagAndQueueTheBreakKey) {
  Pty pty(80, 25);
  TerminalHost host(pty.GiveSlave(), ProfileFor("xterm"));
  ASSERT_EQ(host.Start(), 0);
  pty.Type(kDeviceAttributesReply);
  std::atomic<bool> breakFlag{false};
  host.CatchBreakRequests(&breakFlag);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    breakFlag.store(false);
    std::raise(signal);
    EXPECT_TRUE(breakFlag.load()) << signal;
    EXPECT_EQ(host.WaitKey(), kBreakKey) << signal;
  }
  host.Release();
}

TEST_F(TerminalHostOnPty, AHungUpTerminalIsABreakRequest) {
  Pty pty(80, 25);
  TerminalHost host(pty.GiveSlave(), ProfileFor("xterm"));
  ASSERT_EQ(host.Start(), 0);
  std::atomic<bool> breakFlag{false};
  host.CatchBreakRequests(&breakFlag);
  pty.HangUp();
  EXPECT_EQ(host.WaitKey(), kBreakKey);
  EXPECT_TRUE(breakFlag.load());
  host.Release();
}

TEST_F(TerminalHostOnPty, KeysTypedDuringSleepStayQueued) {
  Pty pty(80, 25);
  TerminalHost host(pty.GiveSlave(), ProfileFor("xterm"));
  ASSERT_EQ(host.Start(), 0);
  pty.Type(kDeviceAttributesReply + "xy");
  host.Sleep(30);
  EXPECT_EQ(host.WaitKey(), (PcKey{'x', 0}));
  EXPECT_EQ(host.WaitKey(), (PcKey{'y', 0}));
  host.Release();
}

// A fatal signal in a child that holds the terminal in raw mode: the prebuilt bytes
// go out, the settings come back, and the child still dies of its signal.
TEST(FatalSignal, RestoresTheTerminalThenTakesTheDefaultAction) {
  Pty pty(80, 25);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SignalRecorder signals;
    RawMode raw;
    if (signals.Install() != 0 || raw.Enter(pty.slave) != 0) _exit(2);
    signals.ArmEmergencyRestore({pty.slave, raw.Found(), "RESTORED"});
    std::raise(SIGSEGV);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  EXPECT_EQ(pty.Read(), "RESTORED");
  termios after{};
  tcgetattr(pty.slave, &after);
  EXPECT_TRUE(SameSettings(after, pty.found));
}

// --- Typed input at the end and the bound on the key queue ---------------------------

std::size_t UnreadInput(int fd) {
  int count = 0;
  ioctl(fd, FIONREAD, &count);
  return static_cast<std::size_t>(count);
}

// Bytes typed reach the terminal's input queue a moment after the write.
bool WaitForUnreadInput(int fd, std::size_t count) {
  constexpr int kPollStepUs = 1000;
  for (int waited = 0; waited < kReadWaitMs; ++waited) {
    if (UnreadInput(fd) >= count) return true;
    usleep(kPollStepUs);
  }
  return false;
}

const std::string kTypedAhead = "echo typed for the program\r";

TEST_F(TerminalHostOnPty, ReleaseDropsWhatWasTypedForTheProgram) {
  Pty pty(80, 25);
  TerminalHost host(pty.GiveSlave(), ProfileFor("xterm"));
  ASSERT_EQ(host.Start(), 0);
  pty.Type(kDeviceAttributesReply + "k");
  EXPECT_EQ(host.WaitKey(), (PcKey{'k', 0}));
  pty.Type(kTypedAhead);
  ASSERT_TRUE(WaitForUnreadInput(pty.slave, kTypedAhead.size()));
  host.Release();
  EXPECT_EQ(UnreadInput(pty.slave), 0u) << "left for the shell to run";
}

TEST_F(TerminalHostOnPty, KeysTypedAheadPastTheBoundAreDroppedButNotTheBreakRequest) {
  constexpr std::size_t kBurst = 1000;
  constexpr int kBursts = 10;
  constexpr std::uint16_t kBeepMs = 20;
  Pty pty(80, 25);
  TerminalHost host(pty.GiveSlave(), ProfileFor("xterm"));
  ASSERT_EQ(host.Start(), 0);
  std::atomic<bool> breakFlag{false};
  host.CatchBreakRequests(&breakFlag);
  pty.Type(kDeviceAttributesReply);
  for (int burst = 0; burst < kBursts; ++burst) {
    pty.Type(std::string(kBurst, 'x'));
    host.Sleep(kBeepMs);  // the program beeps while the keys come
  }
  while (UnreadInput(pty.slave) > 0) host.Sleep(kBeepMs);
  EXPECT_EQ(host.QueuedKeyCount(), TerminalHost::kKeyQueueCapacity);
  pty.Type("\x1c");
  ASSERT_TRUE(WaitForUnreadInput(pty.slave, 1));
  host.Sleep(kBeepMs);
  EXPECT_TRUE(breakFlag.load());
  ASSERT_EQ(host.QueuedKeyCount(), TerminalHost::kKeyQueueCapacity);
  for (std::size_t at = 1; at < TerminalHost::kKeyQueueCapacity; ++at) ASSERT_EQ(host.WaitKey(), (PcKey{'x', 0})) << at;
  EXPECT_EQ(host.WaitKey(), kBreakKey) << "the break request takes the last place";
  host.Release();
}

// The file layer ignores SIGXFSZ while it writes and never puts it back, nor does the way
// back: the report of a failed save, written after it, fails at the size limit as the save
// did instead of killing the process. The one found comes back once the host is gone.
TEST_F(TerminalHostOnPty, TheFileSizeSignalStaysIgnoredUntilTheHostIsGone) {
  struct sigaction found {};
  sigaction(SIGXFSZ, nullptr, &found);
  struct sigaction whileEnding {};
  {
    Pty pty(80, 25);
    TerminalHost host(pty.GiveSlave(), ProfileFor("xterm"));
    ASSERT_EQ(host.Start(), 0);
    pty.Type(kDeviceAttributesReply);
    std::signal(SIGXFSZ, SIG_IGN);  // as a save does
    host.Release();
    sigaction(SIGXFSZ, nullptr, &whileEnding);
  }
  struct sigaction after {};
  sigaction(SIGXFSZ, nullptr, &after);
  EXPECT_EQ(whileEnding.sa_handler, SIG_IGN) << "a report at the size limit would kill the process";
  EXPECT_EQ(after.sa_handler, found.sa_handler);
}

// --- Every ending, in a child that holds the terminal as a program does ----------------

// The child's protocol: the terminal's replies and a key are typed before it starts; it
// pushes the kitty flags, hides the cursor and shows a page; the test then types ahead
// for it, and once that input waits, the child ends as its case says.
using Ending = std::function<void(TerminalHost&)>;

constexpr int kStartFailed = 70;
constexpr int kUnexpectedKey = 71;
constexpr int kEndingReturned = 72;
constexpr unsigned kChildWatchdogSeconds = 20;
constexpr std::uint16_t kHiddenShape = 0x2000;
const std::string kHideCursor = kCsi + "?25l";

[[noreturn]] void RunChild(int tty, const Ending& ending) {
  alarm(kChildWatchdogSeconds);
  TerminalHost host(dup(tty), ProfileFor("xterm-256color"));
  if (host.Start() != 0) _exit(kStartFailed);
  if (host.WaitKey() != PcKey{'k', 0}) _exit(kUnexpectedKey);
  host.SetCursorShape(kHiddenShape);
  host.Present(ScreenImage{}, CursorPosition{1, 1});
  WaitForUnreadInput(tty, kTypedAhead.size());
  ending(host);
  _exit(kEndingReturned);
}

struct ChildEnding {
  int status = 0;
  std::string output;  // everything the child sent to the terminal
  termios after{};
  std::size_t unreadInput = 0;
};

// Reads the child's output while it runs, so that it never waits on a full terminal.
std::string ReadUntil(Pty& pty, pid_t child, int& status, const std::string& awaited) {
  std::string output;
  pollfd watched{pty.master, POLLIN, 0};
  while (awaited.empty() || output.find(awaited) == std::string::npos) {
    if (awaited.empty() && waitpid(child, &status, WNOHANG) == child) break;
    if (poll(&watched, 1, kQuietMs) <= 0) continue;
    char chunk[4096];
    const ssize_t count = read(pty.master, chunk, sizeof chunk);
    if (count > 0) output.append(chunk, static_cast<std::size_t>(count));
  }
  return output;
}

ChildEnding EndChild(const Ending& ending) {
  Pty pty(80, 25);
  pty.Type(kKittyFlagsReply + kDeviceAttributesReply + "k");
  const pid_t child = fork();
  if (child == 0) RunChild(pty.slave, ending);
  ChildEnding result;
  result.output = ReadUntil(pty, child, result.status, kHideCursor);
  pty.Type(kTypedAhead);
  result.output += ReadUntil(pty, child, result.status, "");
  result.output += pty.Read(kQuietMs);
  tcgetattr(pty.slave, &result.after);
  result.unreadInput = UnreadInput(pty.slave);
  EXPECT_TRUE(SameSettings(result.after, pty.found)) << "terminal settings not restored";
  return result;
}

// The terminal as the rig's mode tracker reads it from the child's output.
std::string RestorationFaults(const ChildEnding& ending) {
  rig::ModeTracker modes;
  modes.Feed(ending.output);
  std::string faults;
  if (ending.output.find(kCsi + ">1u") == std::string::npos) faults += "kitty flags never pushed; ";
  if (modes.LastAction(rig::kCursorVisibleMode) != rig::ModeAction::Set) faults += "cursor hidden; ";
  if (modes.LastAction(rig::kAutowrapMode) != rig::ModeAction::Set) faults += "autowrap left off; ";
  if (modes.LastAction(rig::kMetaSendsEscapeMode) != rig::ModeAction::Restore) faults += "mode 1036 not restored; ";
  if (modes.KittyStackDepth() != 0) faults += "kitty flags left pushed; ";
  if (modes.KittyPopsPastEmpty() != 0) faults += "kitty flags popped past the program's own; ";
  if (ending.unreadInput != 0) faults += "typed input left for the shell; ";
  return faults;
}

struct FatalCase {
  const char* name;
  int signal;
};

void PrintTo(const FatalCase& fatal, std::ostream* out) { *out << fatal.name; }

class FatalSignals : public testing::TestWithParam<FatalCase> {};

TEST_P(FatalSignals, RestoreTheTerminalThenEndTheProcessAsTheDefaultActionWould) {
  const int signal = GetParam().signal;
  const ChildEnding ending = EndChild([signal](TerminalHost&) { std::raise(signal); });
  ASSERT_TRUE(WIFSIGNALED(ending.status)) << "exit status " << WEXITSTATUS(ending.status);
  EXPECT_EQ(WTERMSIG(ending.status), signal);
  EXPECT_EQ(RestorationFaults(ending), "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryOneThatEndsTheProcess, FatalSignals,
    testing::Values(FatalCase{"Segv", SIGSEGV}, FatalCase{"Bus", SIGBUS}, FatalCase{"Fpe", SIGFPE},
                    FatalCase{"Ill", SIGILL}, FatalCase{"Abrt", SIGABRT}, FatalCase{"Trap", SIGTRAP},
                    FatalCase{"Sys", SIGSYS}, FatalCase{"Xcpu", SIGXCPU}, FatalCase{"Xfsz", SIGXFSZ},
                    FatalCase{"Usr1", SIGUSR1}, FatalCase{"Usr2", SIGUSR2}, FatalCase{"Alrm", SIGALRM},
                    FatalCase{"Vtalrm", SIGVTALRM}, FatalCase{"Prof", SIGPROF}, FatalCase{"Io", SIGIO},
                    FatalCase{"Pwr", SIGPWR}, FatalCase{"Stkflt", SIGSTKFLT}, FatalCase{"RtMin", SIGRTMIN},
                    FatalCase{"RtMax", SIGRTMAX}),
    [](const testing::TestParamInfo<FatalCase>& test) { return std::string(test.param.name); });
// clang-format on

constexpr int kReportedError = 101;

// A failed save reports its number on standard output, here a pipe whose reader has gone.
TEST(BrokenPipe, IsIgnoredSoAFailedSaveEndsWithItsNumber) {
  const ChildEnding ending = EndChild([](TerminalHost& host) {
    std::raise(SIGPIPE);
    int fds[2];
    if (pipe(fds) != 0) _exit(kEndingReturned);
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    host.Release();
    host.WriteStandardOutput("Runtime error 101 at 0001:0002.\r\n");
    host.EndProcess(kReportedError);
  });
  ASSERT_TRUE(WIFEXITED(ending.status)) << "killed by " << WTERMSIG(ending.status);
  EXPECT_EQ(WEXITSTATUS(ending.status), kReportedError);
  EXPECT_EQ(RestorationFaults(ending), "");
}

struct LateBreakCase {
  const char* name;
  bool breakRequested;  // ended by the break key rather than by the program itself
  int exitCode;
};

// A break signal in the exit procedures, and another once the process is exiting,
// after the terminal has gone back: neither decides how the program ends.
void EndWhileBreakSignalsCome(TerminalHost& host, bool breakRequested) {
  Console console(host);
  console.InitConsole();
  std::atexit([] { std::raise(SIGTERM); });
  console.AddExitProcedure({[](void*) { std::raise(SIGINT); }, nullptr});
  if (!breakRequested) console.EndProgram(0);
  std::raise(SIGQUIT);
  for (;;) console.ReadKey();
}

void PrintTo(const LateBreakCase& late, std::ostream* out) { *out << late.name; }

class LateBreakSignals : public testing::TestWithParam<LateBreakCase> {};

TEST_P(LateBreakSignals, LeaveTheExitStatusAsTheEndingChoseIt) {
  const LateBreakCase& late = GetParam();
  const ChildEnding ending =
      EndChild([&late](TerminalHost& host) { EndWhileBreakSignalsCome(host, late.breakRequested); });
  ASSERT_TRUE(WIFEXITED(ending.status)) << "killed by " << WTERMSIG(ending.status);
  EXPECT_EQ(WEXITSTATUS(ending.status), late.exitCode);
  EXPECT_EQ(RestorationFaults(ending), "");
}

INSTANTIATE_TEST_SUITE_P(AfterTheEndOrABreak, LateBreakSignals,
                         testing::Values(LateBreakCase{"OwnEnd", false, 0}, LateBreakCase{"Break", true, 255}),
                         [](const testing::TestParamInfo<LateBreakCase>& test) {
                           return std::string(test.param.name);
                         });

// --- A fatal signal in the middle of a step of the ending ------------------------------

// The host holds the terminal in a job of its own under a session leader, as under a
// job-control shell. It puts itself in the background and takes one step of an ending;
// the kernel stops it at the step's first touch of the terminal: its first write where
// TOSTOP is set, its first change of settings where not. The leader then sends the fatal
// signal, gives the job the terminal again and continues it, so the signal comes at that
// one point, every time.
struct MidStepCase {
  const char* name;
  bool stopOnOutput;  // TOSTOP
  Ending step;
};

void PrintTo(const MidStepCase& step, std::ostream* out) { *out << step.name; }

[[noreturn]] void RunJobThatEndsInTheBackground(int tty, const Ending& step) {
  alarm(kChildWatchdogSeconds);
  // A shell gives its jobs the stop signals' default actions.
  std::signal(SIGTTIN, SIG_DFL);
  std::signal(SIGTTOU, SIG_DFL);
  TerminalHost host(dup(tty), ProfileFor("xterm-256color"));
  if (host.Start() != 0) _exit(kStartFailed);
  if (host.WaitKey() != PcKey{'k', 0}) _exit(kUnexpectedKey);
  host.SetCursorShape(kHiddenShape);
  ScreenImage page{};
  PutCell(page, 1, 3, Cell{'#', kLightGreyOnBlack});
  host.Present(page, CursorPosition{1, 1});
  tcsetpgrp(tty, getsid(0));  // the leader's group takes the terminal
  step(host);
  _exit(kEndingReturned);
}

// The session leader: reports the job's wait status on `report`.
[[noreturn]] void LeadTheJob(int tty, const Ending& step, int report) {
  setsid();
  ioctl(tty, TIOCSCTTY, 0);
  std::signal(SIGTTOU, SIG_IGN);  // it takes the terminal back from the background
  int go[2];
  if (pipe(go) != 0) _exit(kStartFailed);
  const pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    char byte = 0;
    if (read(go[0], &byte, 1) != 1) _exit(kStartFailed);
    RunJobThatEndsInTheBackground(tty, step);
  }
  setpgid(job, job);
  tcsetpgrp(tty, job);
  [[maybe_unused]] const ssize_t started = write(go[1], "g", 1);
  int status = 0;
  waitpid(job, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    kill(job, SIGSEGV);
    tcsetpgrp(tty, job);
    kill(job, SIGCONT);
    waitpid(job, &status, 0);
  }
  [[maybe_unused]] const ssize_t reported = write(report, &status, sizeof status);
  _exit(0);
}

class FatalSignalMidStep : public testing::TestWithParam<MidStepCase> {};

TEST_P(FatalSignalMidStep, RestoresWhatTheStepHadNotAndNothingTwice) {
  const MidStepCase& mid = GetParam();
  Pty pty(80, 25);
  termios settings = pty.found;
  if (mid.stopOnOutput) settings.c_lflag |= TOSTOP;
  tcsetattr(pty.slave, TCSANOW, &settings);
  pty.found = settings;
  pty.Type(kKittyFlagsReply + kDeviceAttributesReply + "k");
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t leader = fork();
  if (leader == 0) LeadTheJob(pty.slave, mid.step, report[1]);
  close(report[1]);
  ChildEnding ending;
  int leaderStatus = 0;
  ending.output = ReadUntil(pty, leader, leaderStatus, "");
  ending.output += pty.Read(kQuietMs);
  ASSERT_EQ(read(report[0], &ending.status, sizeof ending.status), ssize_t(sizeof ending.status));
  close(report[0]);
  ASSERT_TRUE(WIFSIGNALED(ending.status)) << "exit status " << WEXITSTATUS(ending.status);
  EXPECT_EQ(WTERMSIG(ending.status), SIGSEGV);
  tcgetattr(pty.slave, &ending.after);
  EXPECT_TRUE(SameSettings(ending.after, pty.found)) << "terminal settings not restored";
  EXPECT_EQ(RestorationFaults(ending), "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(OfTheEnding, FatalSignalMidStep, testing::Values(
    // Stopped before the cursor it shows has gone out.
    MidStepCase{"ShowingTheCursor", true, [](TerminalHost& host) {
      host.SetCursorShape(kColourUnderlineShape);
      host.Present(ScreenImage{}, CursorPosition{1, 1});
    }},
    // Stopped once the way back has gone out, as the settings found go back.
    MidStepCase{"GivingTheTerminalBack", false, [](TerminalHost& host) { host.Release(); }}),
    [](const testing::TestParamInfo<MidStepCase>& test) { return std::string(test.param.name); });
// clang-format on

}  // namespace
}  // namespace console::terminal
