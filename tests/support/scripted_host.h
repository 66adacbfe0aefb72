// An in-memory ConsoleHost for tests: keys go in from a script; the page, cursor,
// cursor shape, sounds, files, standard output and exit code come out. The program's
// end throws ProgramEnded instead of ending the test process.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "colours.h"
#include "console_host.h"
#include "cursor_shape.h"

namespace testing_support {

struct ProgramEnded {
  int exitCode;
};
// Thrown when the program waits for a key and the script has none left.
struct ScriptExhausted {};

enum class EventKind { Present, ToneStart, ToneStop, Bell, Sleep, SetShape, Release, StandardOutput, Exit };

struct HostEvent {
  EventKind kind;
  double value = 0;  // hz, ms, shape or exit code
  friend bool operator==(const HostEvent&, const HostEvent&) = default;
};

// Its own file store too: the files stay in memory, with the failures a test injects.
class ScriptedHost : public console::ConsoleHost, public console::FileStore {
 public:
  // --- What the host reports at start ---
  std::uint8_t videoMode = 3;
  console::Attribute startAttribute = console::kLightGreyOnBlack;
  console::CursorPosition startCursor{1, 1};
  std::uint16_t startShape = console::kColourUnderlineShape;

  // --- The key script ---
  void Type(std::string_view text);      // ordinary keys, one per byte
  void TypeCode(std::uint8_t code);      // one ordinary key by its code
  void TypeExtended(std::uint8_t scan);  // 0, then scan
  void TypeBreak();                      // a break request at this point of the script
  void BreakDuringNextSleep() { breakDuringSleep_ = true; }
  std::size_t KeysLeft() const { return script_.size(); }

  // --- File failures to inject (write numbers count every write, from 1) ---
  console::HostError createError = 0;
  std::map<int, console::HostError> writeErrors;
  std::map<int, std::size_t> shortWrites;  // write number -> bytes accepted
  console::HostError commitError = 0;

  // --- What came out ---
  std::vector<HostEvent> events;
  console::ScreenImage presentedPage{};
  console::CursorPosition presentedCursor{};
  std::uint16_t cursorShape = console::kColourUnderlineShape;
  std::string standardOutput;
  std::map<std::string, std::vector<std::uint8_t>> files;  // committed files by name
  std::vector<std::string> discardedFiles;
  int writesMade = 0;
  bool released = false;

  std::vector<HostEvent> EventsOf(EventKind kind) const;

  // Runs a program until it ends and returns its exit code.
  static int Run(const std::function<void()>& program);

  // ConsoleHost
  std::uint8_t VideoMode() override { return videoMode; }
  console::Attribute AttributeUnderCursor() override { return startAttribute; }
  console::CursorPosition CursorAtStart() override { return startCursor; }
  void Present(const console::ScreenImage& page, console::CursorPosition cursor) override;
  std::uint16_t ReadCursorShape() override { return startShape; }
  void SetCursorShape(std::uint16_t shape) override;
  void CatchBreakRequests(std::atomic<bool>* flag) override { breakFlag_ = flag; }
  console::PcKey WaitKey() override;
  void DiscardQueuedKeys() override { script_.clear(); }
  void StartTone(double hz) override;
  void StopTone() override;
  void Bell() override;
  void Sleep(std::uint16_t ms) override;
  console::FileStore& OutputFiles() override { return *this; }
  void Release() override;
  void WriteStandardOutput(std::string_view bytes) override;
  [[noreturn]] void EndProcess(int exitCode) override;

  // FileStore
  console::HostError Create(std::string_view name, console::HostFileHandle& file) override;
  console::HostError Write(console::HostFileHandle file, std::span<const std::uint8_t> bytes,
                           std::size_t& written) override;
  console::HostError Commit(console::HostFileHandle file) override;
  void Discard(console::HostFileHandle file) override;

 private:
  struct ScriptItem {
    console::PcKey key;
    bool isBreak = false;
  };
  struct OpenFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
  };
  void SignalBreak();

  std::deque<ScriptItem> script_;
  std::atomic<bool>* breakFlag_ = nullptr;
  bool breakDuringSleep_ = false;
  std::map<console::HostFileHandle, OpenFile> openFiles_;
  console::HostFileHandle nextHandle_ = 3;
};

}  // namespace testing_support
