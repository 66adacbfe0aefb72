// The console on a real terminal: the page and keys through /dev/tty, the break
// request from keys and signals, the speaker, and the terminal given back as it was
// found on every way out.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "cleared_screen_host.h"
#include "posix_file_system.h"
#include "raw_mode.h"
#include "session.h"
#include "signal_recorder.h"
#include "size_notice.h"
#include "speaker.h"
#include "terminal_modes.h"
#include "terminal_profile.h"

namespace console::terminal {

class TerminalHost final : public ClearedScreenHost {
 public:
  static constexpr std::size_t kKeyQueueCapacity = ansi::Session::kKeyQueueCapacity;

  // Takes ownership of `ttyFd`; `profile` is what the terminal was found to be.
  TerminalHost(int ttyFd, const ansi::TerminalProfile& profile);
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;
  ~TerminalHost() override;

  // Takes the terminal over. Returns 0, or the errno of a failure after undoing
  // whatever had been set up.
  int Start();

  void Present(const ScreenImage& page, CursorPosition cursor) override;
  void SetCursorShape(std::uint16_t shape) override;

  void CatchBreakRequests(std::atomic<bool>* flag) override;
  PcKey WaitKey() override;
  void DiscardQueuedKeys() override;
  std::size_t QueuedKeyCount() const { return session_.QueuedKeyCount(); }

  void StartTone(double hz) override;
  void StopTone() override;
  void Bell() override;
  void Sleep(std::uint16_t ms) override;

  FileStore& OutputFiles() override { return files_; }

  void Release() override;
  void WriteStandardOutput(std::string_view bytes) override;
  [[noreturn]] void EndProcess(int exitCode) override;

  const ansi::TerminalProfile& Profile() const { return profile_; }

 private:
  // clang-format off
  enum class State {
    NotStarted,        // before Start, or after a start that failed
    Running,
    Stopped,           // given back for a stop from outside, until continued
    AwaitingContinue,  // taken back after our own stop; the continue that woke us is yet to be read
    Lost,              // the terminal hung up: nothing more goes to it
    Released,          // given back for good: only the report and the end follow
  };
  enum class Leaving {
    ForAStop,         // the terminal comes back on continue; every handler stays
    ForTheEnd,        // the handlers stay until the process ends, but no longer restore
    ForAFailedStart,  // every disposition goes back as it was found
  };
  // clang-format on

  std::string SwitchModesOn();
  std::string AskForPageSize() const;
  std::string MoveBelowWhatIsShown() const;
  void GiveBack(Leaving leaving);
  std::string WayBack() const;
  std::string ModesUndone() const;
  void Show();
  void AwaitInput(std::optional<ansi::Milliseconds> until);
  void ReadTerminal();
  void ReadWaitingInput();
  void TakeDecodedInput();
  void HandleInput(const ansi::InputEvent& event);
  void TakeKittyReply();
  void TakeCursorStyleReply(int style);
  void TakeAttributesReply(ansi::Milliseconds roundTrip);
  void HandleSignals();
  void OnResize();
  void OnContinue();
  void Suspend();
  void Resume();
  void AwaitAttributesReply();
  void ArmEmergencyRestore();
  bool HoldsTerminal() const;
  std::string CursorControlFor(std::uint16_t shape) const;
  void TakeShownCursor(std::uint16_t shape);
  std::string TerminalsOwnShape() const;
  std::string CursorRestore() const;
  ansi::TerminalSize ReadSize() const;
  bool WriteAll(std::string_view bytes);
  bool SendAndArm(std::string_view bytes);

  int tty_;
  ansi::TerminalProfile profile_;
  State state_ = State::NotStarted;
  ansi::Session session_;  // the page, the size notice, the keys and the break
  ModeList modes_;
  posix::RawMode raw_;
  posix::SignalRecorder signals_;
  Speaker speaker_;
  posix::PosixFileSystem files_;

  std::string cursorControl_;
  std::string pendingCursor_;                  // the cursor control that goes out with the next update
  std::optional<std::uint16_t> pendingShape_;  // the shape pendingCursor_ shows
  bool cursorHiddenShown_ = false;             // the terminal's cursor is hidden now
  bool programsShapeShown_ = false;            // it has a shape of the program's own now
  bool shapeChanged_ = false;                  // it has had one at some time
};

}  // namespace console::terminal
