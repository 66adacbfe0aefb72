// The one way out of the console model: everything it shows, hears, sounds or stores
// goes through a ConsoleHost. Each host implements it, the terminal, the window and the
// browser page, and so does the scripted host the tests run the programs on.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "file_store.h"
#include "screen.h"

namespace console {

// A key as the PC keyboard delivers it: an ordinary key has its character code and
// scan 0 is not looked at; an extended key has code 0 and its scan code.
// The break request's own key has both codes 0.
struct PcKey {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const PcKey&, const PcKey&) = default;
};
constexpr PcKey kBreakKey{0, 0};
constexpr bool IsBreakKey(PcKey key) { return key.code == 0 && key.scan == 0; }

struct CursorPosition {
  int col = 1;
  int row = 1;
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

class ConsoleHost {
 public:
  virtual ~ConsoleHost() = default;

  // --- Start-up facts -------------------------------------------------------
  virtual std::uint8_t VideoMode() = 0;          // 7 is the monochrome text mode
  virtual Attribute AttributeUnderCursor() = 0;  // of the cell under the cursor at start
  virtual CursorPosition CursorAtStart() = 0;

  // --- Display --------------------------------------------------------------
  // Bring the display up to date with the page and the cursor. Called at the points
  // where the program waits (ReadKey, Delay) and when it ends.
  virtual void Present(const ScreenImage& page, CursorPosition cursor) = 0;
  virtual std::uint16_t ReadCursorShape() = 0;
  virtual void SetCursorShape(std::uint16_t shape) = 0;

  // --- Keys and the break request -------------------------------------------
  // From now on a break request stores true into *flag (one indivisible store) and
  // queues kBreakKey. Called once by InitConsole.
  virtual void CatchBreakRequests(std::atomic<bool>* flag) = 0;
  // Blocks until a key is queued and returns the oldest.
  virtual PcKey WaitKey() = 0;
  virtual void DiscardQueuedKeys() = 0;

  // --- Speaker --------------------------------------------------------------
  virtual void StartTone(double hz) = 0;  // a tone already sounding changes pitch
  virtual void StopTone() = 0;
  virtual void Bell() = 0;  // character 7
  virtual void Sleep(std::uint16_t ms) = 0;

  // --- Files ----------------------------------------------------------------
  virtual FileStore& OutputFiles() = 0;

  // --- Process --------------------------------------------------------------
  // Shows what is pending and gives back what the host took (the terminal, the break
  // request).
  // After this only WriteStandardOutput and EndProcess are called.
  virtual void Release() = 0;
  virtual void WriteStandardOutput(std::string_view bytes) = 0;
  [[noreturn]] virtual void EndProcess(int exitCode) = 0;
};

// A console program: it runs on whichever host it is given and ends the process itself.
using Program = void (*)(ConsoleHost& host);

// The exit status when no host can be had for the program (no terminal, a terminal
// that cannot show it, no window): what a host's way in returns then.
constexpr int kCannotStartStatus = 1;

}  // namespace console
