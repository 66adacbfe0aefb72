// The console on a real terminal: the page and keys through /dev/tty, the break
// request from keys and signals, the speaker, and the terminal given back as it was
// found on every way out.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "console_host.h"
#include "key_decoder.h"
#include "posix_file_system.h"
#include "renderer.h"
#include "signals.h"
#include "size_notice.h"
#include "speaker.h"
#include "terminal_modes.h"

namespace console::terminal {

class TerminalHost final : public ConsoleHost {
 public:
  // Takes ownership of `ttyFd`. `term` and `colorterm` are the environment's TERM
  // and COLORTERM (either may be null).
  TerminalHost(int ttyFd, const char* term, const char* colorterm);
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;
  ~TerminalHost() override;

  // Takes the terminal over. Returns 0, or the errno of a failure after undoing
  // whatever had been set up.
  int Start();

  std::uint8_t VideoMode() override;
  Attribute AttributeUnderCursor() override;
  CursorPosition CursorAtStart() override;

  void Present(const ScreenImage& page, CursorPosition cursor) override;
  std::uint16_t ReadCursorShape() override;
  void SetCursorShape(std::uint16_t shape) override;

  void CatchBreakRequests(std::atomic<bool>* flag) override;
  PcKey WaitKey() override;
  void DiscardQueuedKeys() override;

  void StartTone(double hz) override;
  void StopTone() override;
  void Bell() override;
  void Sleep(std::uint16_t ms) override;

  HostError CreateOutputFile(std::string_view name, HostFileHandle& file) override;
  HostError WriteOutputFile(HostFileHandle file, std::span<const std::uint8_t> bytes, std::size_t& written) override;
  HostError CommitOutputFile(HostFileHandle file) override;
  void DiscardOutputFile(HostFileHandle file) override;

  void Release() override;
  void WriteStandardOutput(std::string_view bytes) override;
  [[noreturn]] void EndProcess(int exitCode) override;

 private:
  std::string SwitchModesOn();
  void UndoStart();
  void Show();
  void AwaitInput(std::optional<Milliseconds> until);
  void ReadTerminal();
  void ReadWaitingInput();
  void TakeDecodedInput();
  void HandleInput(const InputEvent& event);
  void HandleSignals();
  void RequestBreak();
  void OnResize();
  void Suspend();
  void Resume();
  void AwaitAttributesReply();
  void ArmEmergencyRestore();
  std::string CursorControlFor(std::uint16_t shape) const;
  std::string DefaultCursor() const;
  TerminalSize ReadSize() const;
  bool WriteAll(std::string_view bytes);

  int tty_;
  bool linuxConsole_;
  Renderer renderer_;
  ModeList modes_;
  RawMode raw_;
  SignalRecorder signals_;
  Speaker speaker_;
  KeyDecoder decoder_;
  posix::PosixFileSystem files_;

  std::deque<PcKey> keys_;
  std::atomic<bool>* breakFlag_ = nullptr;
  std::string pending_;  // control bytes that go out with the next update
  ScreenImage page_{};
  CursorPosition cursor_{};
  bool hasPage_ = false;
  TerminalSize size_{};
  std::optional<TerminalSize> noticeFor_;
  std::string cursorControl_;
  bool awaitingAttributes_ = false;
  bool kittyPushed_ = false;
  bool suspended_ = false;
  bool continueExpected_ = false;
  bool terminalLost_ = false;
  bool started_ = false;
  bool released_ = false;
};

}  // namespace console::terminal
