// The real-terminal test rig: a program on a pseudo-terminal, everything it writes fed
// into libvterm (a real terminal emulator, which also answers the program's queries),
// keys typed as a terminal sends them, and bounded waits driven by predicates.
#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mode_tracker.h"
#include "pty_process.h"

struct VTerm;
struct VTermScreen;

namespace rig {

using Clock = std::chrono::steady_clock;
using Duration = std::chrono::milliseconds;

// Long enough for a sanitizer build on a busy machine; a wait that runs out fails.
constexpr Duration kDefaultTimeout{10000};
constexpr Duration kDefaultQuiet{100};

struct Colour {
  enum class Kind { Default, Palette, Rgb };
  Kind kind = Kind::Default;
  int index = 0;                              // Palette
  std::uint8_t red = 0, green = 0, blue = 0;  // Rgb
  friend bool operator==(const Colour&, const Colour&) = default;
};
Colour PaletteColour(int index);
Colour RgbColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
std::string Describe(const Colour& colour);

struct ScreenCell {
  char32_t glyph = U' ';  // a cell never written reads as a space
  Colour foreground;
  Colour background;
  bool blink = false;
  bool bold = false;
  bool reverse = false;
};

struct CursorState {
  int col = 1;  // 1-based, like the console's positions
  int row = 1;
  bool visible = true;
};

// When the program's standard output first arrived: the terminal as the rig saw it then.
struct FirstStandardOutput {
  termios terminalSettings{};
  bool cursorVisible = false;
  std::optional<ModeAction> autowrap;
};

class TerminalRig {
 public:
  explicit TerminalRig(LaunchOptions options);
  ~TerminalRig();
  TerminalRig(const TerminalRig&) = delete;
  TerminalRig& operator=(const TerminalRig&) = delete;

  // --- Acting as the terminal and its user ----------------------------------------
  void Type(std::string_view bytes);
  void Resize(TerminalSize size);  // the kernel sends SIGWINCH to the program
  void SendSignal(int signal);
  // Output on the same terminal from someone else, such as the shell while the program
  // is stopped.
  void WriteFromAnotherProgram(std::string_view bytes);

  // --- Bounded waits: true when the condition came, false when the time ran out -----
  bool WaitUntil(const std::function<bool()>& condition, Duration timeout = kDefaultTimeout);
  bool WaitForText(int row, std::string_view utf8, Duration timeout = kDefaultTimeout);
  bool WaitForQuiet(Duration quiet = kDefaultQuiet, Duration timeout = kDefaultTimeout);
  // The program has ended and everything it wrote has been read.
  bool WaitForExit(Duration timeout = kDefaultTimeout);
  bool WaitForStop(Duration timeout = kDefaultTimeout);
  bool WaitForContinue(Duration timeout = kDefaultTimeout);

  // --- The terminal as libvterm shows it ---------------------------------------------
  TerminalSize Size() const { return size_; }
  ScreenCell Cell(int col, int row) const;                  // 1-based
  std::string RowText(int row) const;                       // UTF-8, trailing blanks removed
  std::string Text(int row, int fromCol, int toCol) const;  // the same for part of a row
  std::string ScreenText() const;                           // every row, for failure messages
  CursorState Cursor() const;
  bool PenIsDefault() const;  // the colours and renditions new text would get
  int BellCount() const { return bells_; }
  bool AlternateScreenSeen() const { return alternateScreenSeen_; }
  // Replies to the program's queries held back by LaunchOptions::replyDelay.
  std::size_t RepliesOnTheWay() const { return delayedReplies_.size(); }
  const ModeTracker& Modes() const { return modes_; }
  const std::vector<std::string>& Scrollback() const { return scrollback_; }

  // --- Around the program -------------------------------------------------------------
  const termios& SettingsAtStart() const { return settingsAtStart_; }
  termios SettingsNow() const;
  // Bytes typed that nobody has read: after the program, what the shell would read next.
  std::size_t UnreadInput() const;
  std::optional<ProcessEvent> Ending() const { return ending_; }
  // The terminal's foreground process group: a job the program, such as a shell, started.
  pid_t ForegroundGroup() const;
  // The ended program's resource usage; empty until Ending() is known.
  const std::optional<rusage>& ProgramUsage() const { return process_.ProgramUsage(); }
  bool Stopped() const { return stopped_; }
  const std::string& Transcript() const { return transcript_; }  // every byte written to the terminal
  std::size_t TerminalBytes() const { return transcript_.size(); }
  Clock::time_point LastOutputTime() const { return lastOutput_; }
  const std::string& StandardOutput() const { return stdout_; }
  const std::string& StandardError() const { return stderr_; }
  const std::optional<FirstStandardOutput>& AtFirstStandardOutput() const { return firstStdout_; }

  // libvterm's callbacks.
  void OnTermProp(int prop, bool value);  // the true-or-false properties
  void OnBell() { ++bells_; }
  void OnScrollback(std::string line) { scrollback_.push_back(std::move(line)); }
  void OnReply(const char* bytes, std::size_t length);

 private:
  void PumpOnce(Clock::time_point until);
  void SendDueReplies();
  void ReadTerminal();
  void ReadPipe(int fd, std::string& into, bool& atEnd);
  void ReadEvents();
  void NoteStandardOutput();

  struct DelayedReply {
    Clock::time_point due;
    std::string bytes;
  };

  PtyProcess process_;
  TerminalSize size_;
  Duration replyDelay_;
  std::deque<DelayedReply> delayedReplies_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  ModeTracker modes_;
  termios settingsAtStart_{};
  bool cursorVisible_ = true;
  bool alternateScreenSeen_ = false;
  int bells_ = 0;
  std::vector<std::string> scrollback_;
  std::string transcript_;
  Clock::time_point lastOutput_;
  std::string stdout_;
  std::string stderr_;
  bool stdoutAtEnd_ = false;
  bool stderrAtEnd_ = false;
  std::optional<FirstStandardOutput> firstStdout_;
  std::optional<ProcessEvent> ending_;
  bool eventsAtEnd_ = false;
  bool stopped_ = false;
  bool continued_ = false;
};

// termios fields that differ, described; empty when the two are the same.
std::string SettingsDifference(const termios& before, const termios& after);

}  // namespace rig
