// The console both programs are written against: the PC text screen, one cursor, a
// current colour, PC key codes, a speaker and a program end with exit procedures.
// It knows nothing of terminals; all of its input and output goes through a ConsoleHost.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

#include "console_host.h"
#include "screen.h"

namespace console {

// Registered with AddExitProcedure, run once when the program ends.
struct ExitProcedure {
  void (*run)(void* context) = nullptr;
  void* context = nullptr;
};

constexpr std::uint8_t kBreakCharacter = 3;  // what the break key reads as
constexpr int kExitCodeAfterBreak = 255;
constexpr int kMaxExitProcedures = 8;

class Console {
 public:
  explicit Console(ConsoleHost& host);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void InitConsole();

  void ClearScreen();
  void GotoXY(std::uint8_t col, std::uint8_t row);
  void SetCursorPos(std::int16_t col, std::int16_t row);
  void GetCursorPos(std::int16_t& col, std::int16_t& row) const;
  void SetColors(std::uint8_t foreground, std::uint8_t background);
  void WriteChar(std::uint8_t ch);
  void WriteText(std::string_view text);
  void WriteLineEnd();
  std::uint8_t ReadCellChar() const;
  void PutScreenImage(const std::uint8_t* image, std::uint16_t byteCount);

  std::uint8_t ReadKey();

  void Tone(std::uint16_t hz);
  void Delay(std::uint16_t ms);
  void NoTone();

  void AddExitProcedure(ExitProcedure procedure);
  [[noreturn]] void EndProgram(std::uint16_t code);
  // Steps 1 and 2 of EndProgram: the exit procedures run and the host is released.
  // The run-time error ending uses this before it writes its report.
  void RunExitProceduresAndRelease();

  ConsoleHost& Host() { return host_; }
  CursorPosition Cursor() const { return cursor_; }

  ScreenImage VisiblePage{};
  Attribute CurrentAttribute = 0;
  std::uint8_t PendingScanCode = 0;
  std::atomic<bool> BreakPending{false};

 private:
  void PutCharacter(std::uint8_t ch);
  void Scroll();
  void CheckBreak();
  void Present();

  ConsoleHost& host_;
  CursorPosition cursor_{};
  std::array<ExitProcedure, kMaxExitProcedures> exitProcedures_{};
  int exitProcedureCount_ = 0;
  bool released_ = false;
};

}  // namespace console
