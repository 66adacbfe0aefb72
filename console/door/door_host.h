// The console as a BBS door: the ANSI session over the door's link, keys from the caller,
// the break from the link's end and the break signals, the idle limit and the caller's
// time, and saves that go into the sysop's inbox under a name of their own, each with its
// line in the inbox log.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "cleared_screen_host.h"
#include "door_link.h"
#include "inbox.h"
#include "posix_file_system.h"
#include "session.h"
#include "signal_recorder.h"
#include "terminal_profile.h"

namespace console::door {

// What the BBS is told when the door ends for time; the others are the program's own.
constexpr int kIdleLimitStatus = 10;
constexpr int kTimeUpStatus = 11;

struct DoorSettings {
  Caller caller;
  ansi::Milliseconds idleLimit = 0;
  std::optional<ansi::Milliseconds> timeLeft;  // none without a drop file
  const char* note = nullptr;                  // a line shown before the program, or null
};

// Its own file store too: the inbox, which logs every file it takes.
class DoorHost final : public ClearedScreenHost, private FileStore {
 public:
  // The link stays the caller's; the inbox is the current folder.
  DoorHost(DoorLink& link, const DoorSettings& settings);
  DoorHost(const DoorHost&) = delete;
  DoorHost& operator=(const DoorHost&) = delete;
  ~DoorHost() override;

  // Takes the link over. Returns 0, or the errno of a failure after undoing it.
  int Start();

  void Present(const ScreenImage& page, CursorPosition cursor) override;
  void SetCursorShape(std::uint16_t shape) override;

  void CatchBreakRequests(std::atomic<bool>* flag) override;
  PcKey WaitKey() override;
  void DiscardQueuedKeys() override;

  void StartTone(double hz) override;
  void StopTone() override;
  void Bell() override;
  void Sleep(std::uint16_t ms) override;

  FileStore& OutputFiles() override { return *this; }

  void Release() override;
  void WriteStandardOutput(std::string_view bytes) override;
  [[noreturn]] void EndProcess(int exitCode) override;

 private:
  // FileStore: the inbox.
  HostError Create(std::string_view name, HostFileHandle& file) override;
  HostError Write(HostFileHandle file, std::span<const std::uint8_t> bytes, std::size_t& written) override;
  HostError Commit(HostFileHandle file) override;
  void Discard(HostFileHandle file) override;

  void ShowNote();
  void Show();
  void Send(std::string_view bytes);
  void AwaitInput(std::optional<ansi::Milliseconds> until);
  void ReadLink();
  void ReadWaitingInput();
  void TakeInput();
  void TakeReply(const ansi::InputEvent& reply);
  void TakeCterm();
  void TakeRoundTrip(ansi::Milliseconds roundTrip);
  void ShowCursorState();
  void HandleSignals();
  void EndIfOutOfTime();
  [[noreturn]] void EndForTime(const char* why, int status);
  std::optional<ansi::Milliseconds> NextTimeLimit() const;

  DoorLink& link_;
  DoorSettings settings_;
  ansi::Session session_;
  posix::SignalRecorder signals_;
  posix::PosixFileSystem files_;
  bool running_ = false;
  bool cursorWantedHidden_ = false;
  bool cursorHidden_ = false;  // as the client shows it
  bool autowrapOff_ = false;
  bool soundingTone_ = false;
  ansi::Milliseconds lastKeyAt_ = 0;
  std::optional<ansi::Milliseconds> endsAt_;
};

}  // namespace console::door
