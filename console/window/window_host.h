// The console in a desktop window, shown as the VGA's colour text mode showed it: the
// page through the rasteriser, keys from the window's key events, the speaker through
// the sound output, files in the current directory. The program's thread is the
// window's: it waits for window events in ReadKey and Delay, and at no other time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "blink_clock.h"
#include "cleared_screen_host.h"
#include "cursor_shape.h"
#include "posix_file_system.h"
#include "window_display.h"
#include "window_keys.h"
#include "window_signals.h"
#include "window_speaker.h"

namespace console::window {

class WindowHost final : public ClearedScreenHost {
 public:
  explicit WindowHost(std::string programName);
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;
  ~WindowHost() override;

  // Opens the window. Returns false, with the reason in `error`, when there is none.
  bool Start(std::string& error);

  void Present(const ScreenImage& page, CursorPosition cursor) override;
  void SetCursorShape(std::uint16_t shape) override;

  void CatchBreakRequests(std::atomic<bool>* flag) override;
  PcKey WaitKey() override;
  void DiscardQueuedKeys() override;

  void StartTone(double hz) override;
  void StopTone() override;
  void Bell() override;
  void Sleep(std::uint16_t ms) override;

  FileStore& OutputFiles() override { return files_; }

  // The program's last picture stays in the window until the user presses a key or
  // closes it, the title saying that the program has ended (with the run-time error
  // report, if one went to standard output); a program ended by closing the window goes
  // at once.
  void Release() override;
  void WriteStandardOutput(std::string_view bytes) override;
  [[noreturn]] void EndProcess(int exitCode) override;

 private:
  using Clock = std::chrono::steady_clock;

  static Nanoseconds Now();
  Nanoseconds SpeakerTime();
  void ProgramTimeCounts();
  void HostCallDone();
  void Draw();
  bool CursorShown() const;
  void AwaitEvents(std::optional<Clock::time_point> until);
  void HandleEvent(const SDL_Event& event);
  void HandleKeys(const KeyOutcome& outcome);
  void RequestBreak();
  void AwaitDismissal();

  std::string programName_;
  WindowDisplay display_;
  WindowKeys keys_;
  WindowSpeaker speaker_;
  WindowSignals signals_;
  posix::PosixFileSystem files_;

  ScreenImage page_{};
  CursorPosition cursor_{};
  CursorShape shape_ = kCursorShapeAtStart;
  std::vector<std::uint8_t> frame_ = std::vector<std::uint8_t>(vga::kFramePixels);
  // What frame_ shows.
  struct Drawn {
    ScreenImage page;
    CursorPosition cursor;
    CursorShape shape;
    vga::BlinkPhase blink;
    friend bool operator==(const Drawn&, const Drawn&) = default;
  };
  std::optional<Drawn> drawn_;

  // The moment the last speaker command or Delay end was placed at, and when the host
  // was done with it.
  struct SpeakerMark {
    Clock::time_point placed;
    Clock::time_point done;
  };
  std::optional<SpeakerMark> speakerMark_;

  std::string report_;  // what went to standard output

  std::deque<PcKey> queue_;
  std::atomic<bool>* breakFlag_ = nullptr;
  bool closed_ = false;     // the user closed the window, or a signal asked the program to stop
  bool released_ = false;   // the program has ended
  bool dismissed_ = false;  // a key after the end
};

}  // namespace console::window
